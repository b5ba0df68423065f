/*
 * Tests how a VR_canvas turns an overlay panel into a world-space panel seen through the rig's
 * eyes, and how a VR_UIpointer marker aims at a target. Activating a panel object runs its set-up
 * at once, so a panel can be examined before any frame has run. Distance and scale are compared
 * with values derived from the eye offset and view angle. Turning the head by hand needs the rig's
 * VRCamera initialised and then disabled, which FreezeHead and the pointer fixture's SetUp both
 * do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Resources.h"
#include "engine/render/MeshRenderer.h"
#include "tests/vr/VrFixture.h"
#include "vr/ChangeCameraEye.h"
#include "vr/VR_UIpointer.h"
#include "vr/VR_canvas.h"
#include "vr/ZelkorController.h"

using namespace engine;
using vr::BindType;
using vr::VR_canvas;

namespace {

// The angle is relative to the parent and in degrees; take differences with DeltaAngle, which
// copes with the wrap at 360.
float Yaw(const Transform& t) { return t.LocalEulerAngles().y; }
Quat YawRotation(float degrees) { return Math::AngleAxis(degrees, Vec3(0, 1, 0)); }
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

// The fixture's rig (eyes at x = -0.35 and 0.35, 60 degree view) and an 800 x 600 panel that
// starts as a screen overlay with one child graphic.
class VrPanelsTest : public VrFixture {
  protected:
    // The object stays inactive while it is put together. Switching it on at the end starts
    // VR_canvas, which then finds its bind type, canvas and child in place; switched on earlier,
    // it would start before they were set. When withCanvas is false the canvas member keeps its
    // old value.
    VR_canvas& MakePanel(BindType type, bool withCanvas = true) {
        SceneObject& o = rt().CreateObject("Panel");
        o.SetActive(false);
        auto& rect = o.UseTransform<RectTransform>();
        rect.SetSizeDelta({800.0f, 600.0f});
        if (withCanvas) canvas = &o.AddComponent<Canvas>();
        SceneObject& child = rt().CreateObject("Button", &o.GetTransform());
        child.AddComponent<UiImage>();
        auto& panel = o.AddComponent<VR_canvas>();
        panel.bindType = type;
        o.SetActive(true);
        return panel;
    }
    // Stops the rig's own head update so a test can turn the head by hand.
    void FreezeHead() {
        // Init comes first so that the rig is set up before its component stops running.
        rig.camera->Init();
        rig.camera->SetEnabled(false);
    }
    Transform& Head() { return rig.head->GetTransform(); }
    int CameraCount() { return static_cast<int>(rt().FindObjectsOfType<Camera>(true).size()); }

    // Panel distance and scale for the fixture's eyes (0.35 off centre, 60 degrees).
    static constexpr float kDistance = 0.35f / 0.07f * 5.0f;
    // With the fixture's eyes the distance is 0.35 / 0.07 * 5 = 25. A 60 degree view is 2 * 25 *
    // tan 30 = 28.87 high there, and spreading 600 panel units over it gives a scale of about
    // 0.0481.
    static float PanelScale() { return kDistance * 2.0f * std::tan(30.0f * Math::kDeg2Rad) / 600; }

    Rig rig;
    Canvas* canvas = nullptr;
};

TEST_F(VrPanelsTest, InitMakesAWorldPanelWithAnOverlayCameraPerEye) {
    rig = MakeRig();
    VR_canvas& panel = MakePanel(BindType::FixedInCenter);
    ASSERT_TRUE(panel.initialized);
    SceneObject* carrier = panel.parentGO.Get();
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(panel.GetTransform().Parent(), &carrier->GetTransform());
    // In this mode the carrier sits on the head with no offset, so the panel follows every head
    // movement at its fixed forward distance.
    EXPECT_EQ(carrier->GetTransform().Parent(), &Head());
    ExpectNear(carrier->GetTransform().LocalPosition(), Vec3(0.0f));
    ExpectNear(panel.GetTransform().LocalPosition(), Vec3(0, 0, kDistance));
    EXPECT_EQ(panel.vrCameraGO.Get(), rig.camera);

    EXPECT_EQ(canvas->renderMode, CanvasRenderMode::kWorldSpace);
    SceneObject* uiCamera = rig.root->Find("VRCamera/VR_UI_dummyCamera");
    ASSERT_NE(uiCamera, nullptr);
    EXPECT_EQ(canvas->worldCamera.Get(), uiCamera->GetComponent<Camera>());
    EXPECT_EQ(panel.Owner().Layer(), VR_canvas::kUiLayer);
    EXPECT_EQ(panel.Owner().Find("Button")->Layer(), VR_canvas::kUiLayer);
    EXPECT_NEAR(canvas->GetTransform().LocalScale().x, PanelScale(), 1e-6f);
    EXPECT_NEAR(canvas->GetTransform().LocalScale().y, PanelScale(), 1e-6f);
    // The panel is exactly as tall as the 60 degree view at its distance.
    auto corners = canvas->GetRectTransform()->GetWorldCorners();
    EXPECT_NEAR(corners[1].y - corners[0].y, 2 * kDistance * std::tan(30.0f * Math::kDeg2Rad),
                1e-3f);

    ASSERT_EQ(panel.uiCameras.size(), 2u);
    // The overlay cameras come in the same order as the eyes, left first, and each must be a
    // camera of its own that copies its eye's viewport and offset.
    Camera* eyes[] = {rig.left, rig.right};
    for (int i = 0; i < 2; ++i) {
        Camera* ui = panel.uiCameras[i].Get();
        ASSERT_NE(ui, nullptr);
        EXPECT_NE(ui, eyes[i]);
        EXPECT_EQ(ui->cullingMask.value, 2u);
        // Clearing only depth keeps the picture already drawn, so the panel lies over it.
        EXPECT_EQ(ui->clearMode, CameraClear::kDepthOnly);
        EXPECT_EQ(ui->viewportRect, eyes[i]->viewportRect);
        EXPECT_EQ(ui->GetTransform().Parent(), &carrier->GetTransform());
        ExpectNear(ui->GetTransform().LocalPosition(), eyes[i]->GetTransform().LocalPosition());
        EXPECT_EQ(ui->GetTransform().ChildCount(), 0u);
        EXPECT_NE(ui->Owner().GetComponent<vr::NewLensCorrection>(), nullptr);
        // The copy carries the layout component too, but switched off, so the overlay's viewport
        // is not laid out again when the eyes' is.
        auto* perEye = ui->Owner().GetComponent<vr::ChangeCameraEye>();
        ASSERT_NE(perEye, nullptr);
        EXPECT_FALSE(perEye->Enabled());
    }
    // A second Init is a no-op.
    panel.Init();
    EXPECT_EQ(panel.parentGO.Get(), carrier);
    EXPECT_EQ(panel.uiCameras.size(), 2u);
}

TEST_F(VrPanelsTest, EachBindingFollowsTheHeadItsOwnWay) {
    struct Case {
        BindType type;
        bool panelTurnsWithHead;
    } cases[] = {
        {BindType::FixedInCenter, true},
        {BindType::FixedOrientation, false},
        {BindType::AlwaysInViewField, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Restart();
        rig = MakeRig();
        FreezeHead();
        // The head is turned before the panel exists, since the bindings take their starting
        // direction from the head at set-up. At 40 degrees the panel belongs at 25 * (sin 40, 0,
        // cos 40) = (16.07, 0, 19.15).
        Head().SetLocalRotation(YawRotation(40.0f));
        VR_canvas& panel = MakePanel(c.type);
        const Vec3 ahead = YawRotation(40.0f) * Vec3(0, 0, kDistance);
        ExpectNear(panel.GetTransform().Position(), ahead);
        if (c.type == BindType::FixedOrientation) {
            // Hanging from the rig's root, not from the carrier, holds this panel still while the
            // head turns and lets it outlive the carrier on teardown.
            EXPECT_EQ(panel.GetTransform().Parent(), &rig.root->GetTransform());
            EXPECT_LT(Math::Angle(panel.GetTransform().Rotation(), YawRotation(40.0f)), 0.01f);
        }
        if (c.type == BindType::AlwaysInViewField) {
            EXPECT_EQ(panel.parentGO->GetTransform().Parent(), &rig.root->GetTransform());
            EXPECT_NEAR(Yaw(panel.parentGO->GetTransform()), 40.0f, 1e-3f);
            // Half the panel is 800 * 0.0481 / 2 = 19.25 wide, which at a distance of 25 spans
            // atan(0.77) = 37.6 degrees. The factor 1.2 widens the allowed angle to about 45.1
            // degrees.
            float half = 800.0f * PanelScale() * 0.5f;
            EXPECT_NEAR(panel.fieldViewAngle, std::atan(half / kDistance) * Math::kRad2Deg * 1.2f,
                        1e-3f);
        }

        // No frame runs after this turn, so the checks see only what the parenting does. A frame
        // would start to pull the AlwaysInViewField carrier round, as the head is now 70 degrees
        // from its heading and the field is 45.1.
        Head().SetLocalRotation(YawRotation(-30.0f));
        const Vec3 now = panel.GetTransform().Position();
        if (c.panelTurnsWithHead)
            ExpectNear(now, YawRotation(-30.0f) * Vec3(0, 0, kDistance));
        else
            ExpectNear(now, ahead);
        // The overlay cameras always look where the head looks.
        for (const Ref<Camera>& ui : panel.uiCameras)
            EXPECT_LT(Math::Angle(ui->GetTransform().Rotation(), Head().Rotation()), 0.01f);
    }
}

TEST_F(VrPanelsTest, PanelOutOfViewTurnsBackAtTenTimesTheExcess) {
    // Head yaw and the carrier's turn in the first 0.01 s frame with a 30 degree field.
    struct Case {
        float headYaw;
        float firstTurn;
    } cases[] = {{50.0f, 2.0f}, {-50.0f, -2.0f}, {200.0f, -13.0f}, {25.0f, 0.0f}};
    // The turn is 10 * excess * frame time. At 50 degrees the excess over 30 is 20, so the carrier
    // turns 10 * 20 * 0.01 = 2 degrees. At 200 the short way round is -160, the excess is 130 and
    // the turn is -13. At 25 the head is still inside the field and nothing moves.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headYaw);
        Restart();
        rig = MakeRig();
        FreezeHead();
        VR_canvas& panel = MakePanel(BindType::AlwaysInViewField);
        // Replaces the angle derived from the panel's size, so that the numbers in the table hold.
        panel.fieldViewAngle = 30.0f;
        Transform& carrier = panel.parentGO->GetTransform();
        rt().Step(0.01);
        Head().SetLocalRotation(YawRotation(c.headYaw));

        float before = Yaw(carrier);
        rt().Step(0.01);
        float first = Math::DeltaAngle(before, Yaw(carrier));
        EXPECT_NEAR(first, c.firstTurn, 0.01f);
        // A carrier that did not move would fail the slowing check below, where 0 < 0 is false.
        if (c.firstTurn == 0.0f) continue;
        before = Yaw(carrier);
        rt().Step(0.01);
        float second = Math::DeltaAngle(before, Yaw(carrier));
        EXPECT_LT(std::fabs(second), std::fabs(first));  // slows as the excess shrinks
        // Each frame removes a tenth of the excess and leaves 0.9 of it; even the widest case's
        // 130 degrees are used up well before 2000 frames.
        for (int i = 0; i < 2000; ++i) rt().Step(0.01);
        float off = Math::DeltaAngle(Yaw(Head()), Yaw(carrier));
        EXPECT_NEAR(std::fabs(off), 30.0f, 0.05f);  // stops at the field's edge, never past
    }
}

TEST_F(VrPanelsTest, OverlayCamerasKeepTheirViewportsWhenTheViewerChanges) {
    rig = MakeRig();
    VR_canvas& panel = MakePanel(BindType::FixedInCenter);
    rt().Step();
    const glm::vec4 leftBefore = rig.left->viewportRect;
    auto& controller = vr::ZelkorController::State();
    // The viewer changes after the overlay cameras were made: the eyes lay themselves out again,
    // while the copies, whose layout component is off, must keep the halves they were given.
    controller.distanceBetweenLens = 60.0f;
    controller.dpi = 400.0f;
    rt().RunFrames(2);
    ASSERT_NE(rig.left->viewportRect, leftBefore);  // the eyes took the lens layout
    ASSERT_EQ(panel.uiCameras.size(), 2u);
    EXPECT_EQ(panel.uiCameras[0]->viewportRect, glm::vec4(0, 0, 0.5f, 1));
    EXPECT_EQ(panel.uiCameras[1]->viewportRect, glm::vec4(0.5f, 0, 0.5f, 1));
}

TEST_F(VrPanelsTest, DisablingTearsDownAndOnlyASurvivingPanelIsRebuilt) {
    struct Case {
        BindType type;
        bool panelSurvives;
    } cases[] = {{BindType::FixedInCenter, false},
                 {BindType::AlwaysInViewField, false},
                 {BindType::FixedOrientation, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Restart();
        rig = MakeRig();
        VR_canvas& panel = MakePanel(c.type);
        // These Refs turn false once their object is destroyed, which a plain pointer could not
        // show. The panel reference is no longer valid after the step for the types that do not
        // survive, hence the continue further down.
        Ref<SceneObject> object(&panel.Owner());
        Ref<SceneObject> carrier = panel.parentGO;
        ASSERT_EQ(panel.uiCameras.size(), 2u);
        Ref<Camera> ui = panel.uiCameras[0];
        const int cameras = CameraCount();
        object->SetActive(false);
        // The flag is read before the step, in which the panel may be destroyed together with its
        // carrier.
        EXPECT_FALSE(panel.initialized);
        rt().Step();
        EXPECT_FALSE(carrier);
        EXPECT_FALSE(ui);
        // Only the two overlay cameras go; the eyes and the VR_UI_dummyCamera stay.
        EXPECT_EQ(CameraCount(), cameras - 2);
        EXPECT_EQ(static_cast<bool>(object), c.panelSurvives);
        if (!c.panelSurvives) continue;
        object->SetActive(true);
        EXPECT_TRUE(panel.initialized);
        EXPECT_TRUE(panel.parentGO);
        EXPECT_EQ(panel.uiCameras.size(), 2u);
        EXPECT_EQ(CameraCount(), cameras);
    }
}

TEST_F(VrPanelsTest, WithoutRigOrCanvasThePanelOnlyGetsItsCarrier) {
    for (bool haveRig : {false, true}) {
        SCOPED_TRACE(haveRig);
        Restart();
        // MakePanel leaves this untouched when it adds no canvas, and the old pointer belongs to
        // the runtime just replaced.
        canvas = nullptr;
        if (haveRig) rig = MakeRig();
        // Each pass leaves out one thing: first a canvas without a rig, then a rig without a
        // canvas.
        VR_canvas& panel = MakePanel(BindType::AlwaysInViewField, /*withCanvas=*/!haveRig);
        EXPECT_TRUE(panel.initialized);
        SceneObject* carrier = panel.parentGO.Get();
        ASSERT_NE(carrier, nullptr);
        EXPECT_EQ(panel.GetTransform().Parent(), &carrier->GetTransform());
        // Even with a rig present the carrier has no parent, so the head turn below must not reach
        // it.
        EXPECT_EQ(carrier->GetTransform().Parent(), nullptr);
        EXPECT_TRUE(panel.uiCameras.empty());
        EXPECT_EQ(panel.Owner().Layer(), 0);
        if (canvas) {
            EXPECT_EQ(canvas->renderMode, CanvasRenderMode::kScreenSpaceOverlay);
        }
        if (haveRig) {
            FreezeHead();
            Head().SetLocalRotation(YawRotation(90.0f));
        }
        rt().RunFrames(4);
        EXPECT_LT(Math::Angle(carrier->GetTransform().Rotation(), Math::Identity()), 0.01f);
        Ref<SceneObject> carrierRef(carrier);
        panel.Owner().SetActive(false);
        rt().Step();
        EXPECT_FALSE(carrierRef);
    }
}

// A marker with renderers on "AimUIholder" and "Arrow/Arrow", riding on the rig's head.
class VrPointerTest : public VrFixture {
  protected:
    void SetUp() override {
        VrFixture::SetUp();
        rig = MakeRig();
        rig.camera->Init();
        rig.camera->SetEnabled(false);
        SceneObject& marker = rt().CreateObject("Marker");
        SceneObject& aim = rt().CreateObject("AimUIholder", &marker.GetTransform());
        SceneObject& arrowHolder = rt().CreateObject("Arrow", &marker.GetTransform());
        SceneObject& arrow = rt().CreateObject("Arrow", &arrowHolder.GetTransform());
        for (SceneObject* o : {&aim, &arrow}) renderers.push_back(&o->AddComponent<MeshRenderer>());
        target = &rt().CreateObject("Target");
        pointer = &marker.AddComponent<vr::VR_UIpointer>();
        pointer->target = target;
    }
    bool RenderersOn() {
        bool all = true;
        for (Renderer* r : renderers) all = all && r->Enabled();
        return all;
    }
    Rig rig;
    std::vector<Renderer*> renderers;
    SceneObject* target = nullptr;
    vr::VR_UIpointer* pointer = nullptr;
};

TEST_F(VrPointerTest, ShownOnlyWhileTheTargetIsNearerThanMaxDistance) {
    // Authored renderers are left alone until the state changes.
    target->GetTransform().SetPosition({0, 0, 8});
    rt().Step();
    EXPECT_FALSE(pointer->visible);
    EXPECT_TRUE(RenderersOn());

    // The limit of 5 is exclusive: at exactly 5 the marker is hidden, at 4.999 it shows. Each step
    // flips the state the one before left, so every one of them has to switch the renderers.
    struct Step {
        float z;
        bool shown;
    } steps[] = {{3.0f, true}, {5.0f, false}, {4.999f, true}, {12.0f, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.z);
        target->GetTransform().SetPosition({0, 0, s.z});
        rt().Step();
        EXPECT_EQ(pointer->visible, s.shown);
        for (Renderer* r : renderers) EXPECT_EQ(r->Enabled(), s.shown);
    }
}

TEST_F(VrPointerTest, RidesOnTheHeadAndPointsAtTheTarget) {
    rig.head->GetTransform().SetPosition({1, 0, 0});
    rig.head->GetTransform().SetRotation(YawRotation(30.0f));
    // The target is sqrt(3 * 3 + 2 * 2) = 3.61 from the head, inside the limit of 5, so the marker
    // is visible.
    target->GetTransform().SetPosition({4, 2, 0});
    rt().Step();
    Transform& marker = pointer->GetTransform();
    ExpectNear(marker.Position(), {1, 0, 0});
    EXPECT_LT(Math::Angle(marker.Rotation(), YawRotation(30.0f)), 0.01f);
    ASSERT_TRUE(pointer->visible);
    ASSERT_NE(pointer->aimUI.Get(), nullptr);
    ASSERT_NE(pointer->arrowUI.Get(), nullptr);
    // Holder and child are both named Arrow. The holder's parent is Marker, so a parent named
    // Arrow proves the inner object was found.
    EXPECT_EQ(pointer->arrowUI->GetTransform().Parent()->Owner().Name(), "Arrow");

    Vec3 toTarget = glm::normalize(Vec3(4, 2, 0) - Vec3(1, 0, 0));
    ExpectNear(pointer->aimUI->GetTransform().Forward(), toTarget);
    // The arrow keeps only a turn about its own vertical axis: level, towards the target.
    Vec3 e = pointer->arrowUI->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    // Without its height the offset (3, 2, 0) becomes (3, 0, 0), hence a forward of (1, 0, 0)
    // whatever the head's own 30 degree turn.
    ExpectNear(pointer->arrowUI->GetTransform().Forward(), Vec3(1, 0, 0));
}

// The panel is listed ahead of the rig, yet its overlay cameras must exist as soon as Instantiate
// returns. The eyes are 0.035 off centre, which puts the panel at 0.035 / 0.07 * 5 = 2.5; the
// scale of 0.5 halves its height there, so 300 units cover 1.44.
TEST_F(VrPanelsTest, PanelLoadedBeforeItsRigInSceneDataStillGetsItsCameras) {
    WriteAsset("resources/Test/PanelScene.json", R"({"objects": [
        {"id": 1, "name": "Scene"},
        {"id": 2, "name": "Panel", "parent": 1,
         "transform": {"type": "RectTransform", "sizeDelta": [400, 300]},
         "components": [{"type": "Canvas"}, {"type": "VR_canvas", "fields": {"bindType": 1, "scale": 0.5}}]},
        {"id": 3, "name": "Rig", "parent": 1, "components": [{"type": "VRCamera"}]},
        {"id": 4, "name": "VRCamera", "parent": 3},
        {"id": 5, "name": "Left", "parent": 4, "transform": {"position": [-0.035, 0, 0]},
         "components": [{"type": "Camera", "fields": {"viewportRect": [0, 0, 0.5, 1]}},
                        {"type": "NewLensCorrection"}]},
        {"id": 6, "name": "Right", "parent": 4, "transform": {"position": [0.035, 0, 0]},
         "components": [{"type": "Camera", "fields": {"viewportRect": [0.5, 0, 0.5, 1]}},
                        {"type": "NewLensCorrection"}]}]})");
    ASSERT_NE(rt().GetResources().Instantiate("Test/PanelScene"), nullptr);
    auto* panel = rt().FindObjectOfType<VR_canvas>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->bindType, BindType::FixedInCenter);
    EXPECT_EQ(panel->uiCameras.size(), 2u);
    ExpectNear(panel->GetTransform().LocalPosition(), Vec3(0, 0, 2.5f));
    EXPECT_EQ(panel->parentGO->GetTransform().Parent()->Owner().Name(), "VRCamera");
    auto* canvasHere = panel->Owner().GetComponent<Canvas>();
    EXPECT_NEAR(canvasHere->GetTransform().LocalScale().x,
                2.5f * 2 * 0.5f * std::tan(30.0f * Math::kDeg2Rad) / 300, 1e-6f);
    EXPECT_NE(canvasHere->worldCamera.Get(), nullptr);
    // Later frames must not add a second pair of cameras.
    rt().RunFrames(3);
    EXPECT_EQ(panel->uiCameras.size(), 2u);
}
