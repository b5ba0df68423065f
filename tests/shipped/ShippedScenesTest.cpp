// Every scene of the build, loaded as the player loads it, checked on its live objects: the
// rig a rider looks through, the references the components need, nothing stuck over an eye.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/PhoneInputSource.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "ride/FadeScript.h"
#include "ride/FanRotate.h"
#include "ride/Local_VR_UIpointer.h"
#include "ride/LookAt.h"
#include "ride/TimeScaler.h"
#include "ride/WhiteSphere.h"
#include "tests/shipped/ShippedFixture.h"
#include "vr/ChangeCameraEye.h"
#include "vr/VRCalibration.h"
#include "vr/VRInputModule.h"
#include "vr/VR_UIpointer.h"
#include "vr/VR_canvasUIcontroller.h"

namespace {

using engine::SceneObject;
using engine::Transform;
using engine::Vec3;

class ShippedScenes : public ShippedFixture {
  protected:
    // Whether `t` is `ancestor` or below it.
    static bool Below(const Transform* t, const Transform* ancestor) {
        for (; t; t = t->Parent())
            if (t == ancestor) return true;
        return false;
    }
    // Renderers that move with the head: under it, or on a marker that copies its pose.
    std::vector<engine::Renderer*> HeadLocked(vr::VRCamera& rig) {
        std::vector<engine::Renderer*> out;
        Transform* head = rig.vrCameraHeading();
        for (auto* r : rt().FindObjectsOfType<engine::Renderer>(true)) {
            bool locked = Below(&r->GetTransform(), head);
            for (auto* m : rt().FindObjectsOfType<ride::Local_VR_UIpointer>(true))
                locked |= Below(&r->GetTransform(), &m->GetTransform());
            for (auto* m : rt().FindObjectsOfType<vr::VR_UIpointer>(true))
                locked |= Below(&r->GetTransform(), &m->GetTransform());
            if (locked) out.push_back(r);
        }
        return out;
    }
    // The surfaces the rig's components put in the view on purpose.
    std::set<const SceneObject*> AllowedInView(vr::VRCamera& rig) {
        std::set<const SceneObject*> allowed;
        for (auto* f : rt().FindObjectsOfType<ride::FadeScript>(true))
            if (f->fadeObj) allowed.insert(f->fadeObj.Get());
        for (auto* w : rt().FindObjectsOfType<ride::WhiteSphere>(true))
            if (w->whiteSphere) allowed.insert(w->whiteSphere.Get());
        if (SceneObject* plane = rig.Owner().Find("VRCamera/WarningPlane")) allowed.insert(plane);
        return allowed;
    }
    void ExpectSceneInvariants(const std::string& scene) {
        SCOPED_TRACE("scene " + scene);
        for (vr::VRCamera* rig : Rigs()) {
            SCOPED_TRACE("rig " + rig->Owner().Name());
            EXPECT_EQ(EyeMismatch(*rig), "");
            for (engine::Camera* eye : Eyes(*rig))
                EXPECT_NE(eye->Owner().GetComponent<vr::ChangeCameraEye>(), nullptr)
                    << eye->Owner().Name() << " has no eye viewport";
            EXPECT_NE(rig->Owner().Find("VRCamera"), nullptr) << "head";
            EXPECT_NE(rig->Owner().Find("VRCamera/WarningPlane"), nullptr) << "warning plane";
            SceneObject* ui = rig->Owner().Find("VRCamera/VR_UI_dummyCamera");
            ASSERT_NE(ui, nullptr) << "UI camera";
            EXPECT_NE(ui->GetComponent<engine::Camera>(), nullptr);
            EXPECT_EQ(vr::ZelkorController::State().vrCamera.Get(), rig);
            // Gaze input: the controller on the rig root, the event system with its gaze
            // module, and every world-space canvas with something to gaze at (shown now or
            // later) bound to the UI camera. A notice of text alone (the no-gyroscope warning)
            // takes no gaze.
            EXPECT_NE(rig->Owner().GetComponent<vr::VR_canvasUIcontroller>(), nullptr)
                << "canvas controller on the rig root";
            auto* events = rt().FindObjectOfType<engine::EventSystem>();
            ASSERT_NE(events, nullptr) << "event system";
            EXPECT_NE(events->Owner().GetComponent<vr::VRInputModule>(), nullptr);
            for (auto* canvas : rt().FindObjectsOfType<engine::Canvas>(true)) {
                if (canvas->renderMode != engine::CanvasRenderMode::kWorldSpace) continue;
                const auto graphics =
                    canvas->Owner().GetComponentsInChildren<engine::Graphic>(true);
                if (std::none_of(graphics.begin(), graphics.end(),
                                 [](const engine::Graphic* g) { return g->raycastTarget; }))
                    continue;
                EXPECT_EQ(canvas->worldCamera.Get(), ui->GetComponent<engine::Camera>())
                    << "world-space canvas " << canvas->Owner().Name();
            }

            const auto allowed = AllowedInView(*rig);
            const Vec3 eye = rig->vrCameraHeading()->Position();
            for (engine::Renderer* r : HeadLocked(*rig)) {
                const SceneObject* o = &r->Owner();
                bool ok = false;
                for (const SceneObject* a : allowed)
                    ok |= Below(&o->GetTransform(), &a->GetTransform());
                if (ok) continue;
                const engine::Bounds b = r->WorldBounds();
                const float radius = glm::length(b.Extents());
                const float distance = glm::length(b.Center() - eye);
                const float degrees = distance <= radius
                                          ? 180.0f
                                          : std::asin(radius / distance) * engine::Math::kRad2Deg;
                EXPECT_LT(degrees, 8.0f) << o->Name() << " covers " << degrees
                                         << " degrees of the view, moving with the head";
            }
        }
    }
};

TEST_F(ShippedScenes, EveryRigLooksThroughMatchedEyesWithNothingStuckOverThem) {
    const auto& build = rt().Scenes().BuildList();
    int rigs = 0;
    for (int i = 0; i < static_cast<int>(build.size()); ++i) {
        log_->Clear();
        ASSERT_TRUE(Enter(i)) << build[i].name;
        for (const auto& line : log_->Lines()) {
            // Loaded on its own, without the start scene's advert start-up having finished.
            if (line.text.find("Advertisement is Initialized False") != std::string::npos) continue;
            EXPECT_NE(line.level, engine::LogLevel::Error) << build[i].name << ": " << line.text;
        }
        rigs += static_cast<int>(Rigs().size());
        ExpectSceneInvariants(build[i].name);
    }
    EXPECT_GE(rigs, 2) << "the logo and the party scene carry rigs";
}

TEST_F(ShippedScenes, ThePartyNamesWhatItsComponentsNeed) {
    ASSERT_TRUE(rt().Scenes().LoadSceneNow(BuildIndexOf("party")));
    // As loaded, before any frame: the marker's renderers wait for its first show.
    auto* marker = rt().FindObjectOfType<ride::Local_VR_UIpointer>();
    ASSERT_NE(marker, nullptr);
    int markerRenderers = 0;
    for (auto* r : marker->Owner().GetComponentsInChildren<engine::Renderer>(true)) {
        ++markerRenderers;
        EXPECT_FALSE(r->Enabled()) << r->Owner().Name() << " authored enabled";
    }
    EXPECT_GE(markerRenderers, 2) << "a pointer and an arrow";
    rt().RunFrames(2);

    auto* director = rt().FindObjectOfType<ride::ControllCamera>();
    ASSERT_NE(director, nullptr);
    auto* rig = rt().FindObjectOfType<vr::VRCamera>();
    ASSERT_NE(rig, nullptr);
    const auto eyes = Eyes(*rig);
    ASSERT_EQ(eyes.size(), 2u);

    auto* scaler = rt().FindObjectOfType<ride::TimeScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(std::set<const engine::Camera*>({scaler->camera1.Get(), scaler->camera2.Get()}),
              std::set<const engine::Camera*>({eyes[0], eyes[1]}))
        << "the time scaler sets the field of view of both eyes";
    EXPECT_FLOAT_EQ(eyes[0]->FieldOfView(), scaler->fov1);

    EXPECT_EQ(director->UICam.Get(),
              &rig->Owner().Find("VRCamera/VR_UI_dummyCamera")->GetTransform());
    std::set<const engine::Camera*> masked;
    for (const auto& c : director->cameras) masked.insert(c.Get());
    EXPECT_EQ(masked, std::set<const engine::Camera*>({eyes[0], eyes[1]}));
    EXPECT_TRUE(director->helper && director->progressBar && director->restartObject &&
                director->waspAnimator && director->fan && director->DirectionLight &&
                director->candyEmotion && director->angryEmotion && director->cloud);
    for (const auto& key : director->keyObjs) {
        ASSERT_TRUE(key);
        EXPECT_NE(key->GetComponent<engine::Collider>(), nullptr) << key->Name();
        EXPECT_TRUE(director->startMask.Contains(key->Layer())) << key->Name();
    }
    // The rig carries the director's companions.
    for (auto* c : {static_cast<engine::Component*>(director->GetComponent<ride::FadeScript>()),
                    static_cast<engine::Component*>(director->GetComponent<ride::WhiteSphere>()),
                    static_cast<engine::Component*>(director->GetComponent<engine::ClipPlayer>())})
        EXPECT_NE(c, nullptr);
    // Marker children found, head found.
    EXPECT_TRUE(marker->aimUI && marker->arrowUI && marker->vrCameraHead);
    EXPECT_EQ(marker->vrCameraHead.Get(), rig->vrCameraHeading());

    // The white flash is a shell drawn from inside.
    auto* sphere = director->GetComponent<ride::WhiteSphere>();
    auto* filter = sphere->whiteSphere->GetComponent<engine::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(filter->mesh);
    EXPECT_EQ(filter->mesh->name, "mesh:sphere_inside");
}

// The look is on her model's neck, which her sitting clips leave alone, so it is what is drawn.
TEST_F(ShippedScenes, TheGirlAtTheTableTurnsHerNeckToTheWasp) {
    ASSERT_TRUE(Enter(BuildIndexOf("party"), 40));
    engine::SceneObject* girl = rt().FindObject("sittingGirl");
    ASSERT_NE(girl, nullptr);
    engine::SceneObject* neck = girl->Find("Body/Guest/Hips/Spine/Chest/Neck");
    ASSERT_NE(neck, nullptr);
    auto* look = neck->GetComponent<ride::LookAt>();
    ASSERT_NE(look, nullptr);
    ASSERT_TRUE(look->target);
    const engine::Vec3 e = neck->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(std::remainder(e.y + 17.0f, 360.0f), 0.0f, 0.5f);
    EXPECT_NEAR(std::remainder(e.x - look->rotationAngle.x, 360.0f), 0.0f, 0.5f);
    EXPECT_FALSE(girl->Find("Body/Head")) << "the old stand-in head is gone";
}

// Sound files, not test tones; a bed under every scene; the party heard from the rider's head,
// the wasp's own sounds centred and the guests' placed around it.
TEST_F(ShippedScenes, EverySceneSoundsFromFilesOverABedAndThePartyIsPlacedAroundTheHead) {
    namespace fs = std::filesystem;
    for (const auto& e : fs::recursive_directory_iterator(RealAssets())) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.find("\"gen:"), std::string::npos) << e.path() << " names a generated tone";
    }
    for (const auto& scene : rt().Scenes().BuildList()) {
        SCOPED_TRACE(scene.name);
        ASSERT_TRUE(Enter(BuildIndexOf(scene.name)));
        int beds = 0;
        for (auto* s : rt().FindObjectsOfType<engine::AudioSource>())
            beds += s->loop && s->IsPlaying() && s->volume > 0.0f;
        EXPECT_GE(beds, 1) << "nothing plays under the scene";
    }

    ASSERT_TRUE(Enter(BuildIndexOf("party")));
    auto* rig = rt().FindObjectOfType<vr::VRCamera>();
    ASSERT_NE(rig, nullptr);
    engine::AudioListener* ears = rt().Get<engine::AudioSystem>().Listener();
    ASSERT_NE(ears, nullptr);
    EXPECT_EQ(&ears->GetTransform(), rig->vrCameraHeading());
    const Transform* wasp = &rig->GetTransform();
    while (wasp->Parent()) wasp = wasp->Parent();
    int placed = 0;
    for (auto* s : rt().FindObjectsOfType<engine::AudioSource>(true)) {
        if (Below(&s->GetTransform(), wasp)) {
            EXPECT_EQ(s->spatialBlend, 0.0f) << s->Owner().Name() << " is the wasp's own";
        } else if (!s->loop) {
            EXPECT_GT(s->spatialBlend, 0.5f) << s->Owner().Name() << " sounds from its place";
        }
        placed += s->spatialBlend > 0.0f;
    }
    EXPECT_GE(placed, 15) << "the guests, the hive, the nuts and the things that pop";
}

TEST_F(ShippedScenes, ResourcesTheRigsLoadByPathExist) {
    for (const char* path : {"ZelkorResources/VRSensor", "ZelkorResources/VR_UI_dummyCamera",
                             "ZelkorResources/EventSystem", "ZelkorResources/ZelkorUI_Coned",
                             "ZelkorResources/JoystickSetup", "Diagnostics"}) {
        SceneObject* o = rt().GetResources().Instantiate(path);
        EXPECT_NE(o, nullptr) << path;
    }
    // The logo scene loads a scene of the build by name.
    ASSERT_TRUE(Enter(BuildIndexOf("logo")));
    auto* calibration = rt().FindObjectOfType<vr::VRCalibration>();
    ASSERT_NE(calibration, nullptr);
    EXPECT_GE(BuildIndexOf(calibration->LevelToLoad), 0);
}

// The whole ride with the autopilot: the eyes stay matched at every frame, and the marker
// reaches each next target from where the previous stage left the rider.
TEST_F(ShippedScenes, TheMarkerGuidesFromEveryStageEndAndTheEyesStayMatched) {
    ASSERT_TRUE(Enter(BuildIndexOf("party"), 1));
    auto* director = rt().FindObjectOfType<ride::ControllCamera>();
    auto* marker = rt().FindObjectOfType<ride::Local_VR_UIpointer>();
    auto* rig = rt().FindObjectOfType<vr::VRCamera>();
    ASSERT_TRUE(director && marker && rig);
    const int stages = static_cast<int>(director->keyObjs.size()) - 1;
    int shownPhases = 0;
    int mismatchFrames = 0;
    std::string firstMismatch;
    for (int part = 0; part <= stages; ++part) {
        SCOPED_TRACE("target " + director->keyObjs[part]->Name());
        // Where the previous stage left the rider (or the start), to the target.
        const float d = glm::length(director->keyObjs[part]->GetTransform().Position() -
                                    rig->vrCameraHeading()->Position());
        EXPECT_LT(d, marker->maxDistance) << "out of the marker's reach";
        bool shown = false;
        // The stage clips leave the rider facing the next target; a rider who looks elsewhere
        // (here 100 degrees to the right) is led back by the marker.
        pose->SetYawPitchRoll(pose->Yaw() + 100.0f, pose->Pitch());
        // Gaze phase: the autopilot turns to the target; the stage starts (or the exit loads).
        int frames = 0;
        for (; frames < 600 && !director->start && director->partNumber == part; ++frames) {
            AutopilotStep();
            if (rt().FindObjectOfType<ride::ControllCamera>() != director) break;  // exit loaded
            shown |= marker->visible;
            if (const std::string m = EyeMismatch(*rig); !m.empty() && mismatchFrames++ == 0)
                firstMismatch = m;
        }
        if (part == stages) {
            EXPECT_NE(rt().Scenes().ActiveSceneName(), "party") << "the exit loads the next scene";
            shownPhases += shown;
            break;
        }
        ASSERT_TRUE(director->start) << "stage " << part + 1 << " did not start";
        shownPhases += shown;
        for (frames = 0; frames < 2400 && director->start; ++frames) {
            AutopilotStep();
            if (const std::string m = EyeMismatch(*rig); !m.empty() && mismatchFrames++ == 0)
                firstMismatch = m;
        }
        ASSERT_FALSE(director->start) << "stage " << part + 1 << " did not end";
    }
    EXPECT_EQ(mismatchFrames, 0) << firstMismatch;
    EXPECT_EQ(shownPhases, stages + 1);
}

}  // namespace

namespace {

// At the end of the ride the rider looks at the restart control until gaze dwell presses it,
// and rides the first stage again without touching the phone.
TEST_F(ShippedScenes, GazeDwellOnTheRestartControlRidesAgain) {
    ASSERT_TRUE(Enter(BuildIndexOf("party"), 1));
    auto* director = rt().FindObjectOfType<ride::ControllCamera>();
    ASSERT_NE(director, nullptr);
    const int last = static_cast<int>(director->keyObjs.size()) - 1;
    for (int i = 0; i < 4000 && (director->partNumber < last || director->start); ++i)
        AutopilotStep();
    ASSERT_EQ(director->partNumber, last);
    ASSERT_FALSE(director->start);
    SceneObject* button = rt().FindObject("RestartButton");
    ASSERT_NE(button, nullptr) << "the restart control shows at the end of the ride";
    auto* gaze = rt().FindObjectOfType<vr::VRInputModule>();
    ASSERT_NE(gaze, nullptr) << "the rig's canvas controller brought the gaze module";
    EXPECT_TRUE(gaze->Enabled());
    int frames = 0;
    float fullest = 0.0f;  // how far the dwell circle filled, as drawn on the control
    for (; frames < 200 && director->restartObject->ActiveSelf(); ++frames) {
        app::Autopilot::TurnTowards(*pose, button->GetTransform().Position(), 4.0f);
        rt().Step();
        ASSERT_EQ(rt().Scenes().ActiveSceneName(), "party") << "the exit door was chosen";
        if (SceneObject* bar = rt().FindObject("VRprogressBar"))
            if (auto* image = bar->GetComponent<engine::UiImage>())
                fullest = std::max(fullest, image->FillAmount() * image->color.a);
    }
    EXPECT_GT(fullest, 0.5f) << "the rider sees the dwell circle fill";
    ASSERT_FALSE(director->restartObject->ActiveSelf()) << "not pressed by gaze";
    // Dwell 2 s on the control (plus the turn to it).
    EXPECT_GE(frames * kStep, 2.0f);
    EXPECT_EQ(director->partNumber, 0);
    for (const auto& key : director->keyObjs) EXPECT_TRUE(key->ActiveSelf());
    for (int i = 0; i < 400 && !director->start; ++i) AutopilotStep();
    EXPECT_TRUE(director->start);
    EXPECT_EQ(director->partNumber, 1) << "the first stage again";
}

}  // namespace

namespace {

// A phone with no gyroscope: its accelerometer and compass follow the viewer's head, and the
// autopilot rides all five stages through the tilt and heading path to the exit.
TEST_F(ShippedScenes, WithoutAGyroscopeTheHeadFollowsTheViewerAndTheRideCompletes) {
    rt().Get<engine::Input>().SetSource(std::make_shared<app::PhoneInputSource>(
        input, false, "", [this] { return pose->Orientation(0); }));
    ASSERT_TRUE(Enter(BuildIndexOf("party"), 1));
    auto* director = rt().FindObjectOfType<ride::ControllCamera>();
    auto* rig = rt().FindObjectOfType<vr::VRCamera>();
    ASSERT_TRUE(director && rig);
    ASSERT_TRUE(rig->noGyroscope);
    SceneObject* plane = rig->Owner().Find("VRCamera/WarningPlane");
    ASSERT_NE(plane, nullptr);
    EXPECT_TRUE(plane->ActiveSelf()) << "the warning shows on a phone without a gyroscope";

    // The head takes the viewer's tilt, and turns as the viewer turns from where the compass
    // was first read.
    rt().RunFrames(8);
    const float yaw0 = engine::Math::ToEuler(rig->vrCameraHeading()->LocalRotation()).y;
    pose->SetYawPitchRoll(pose->Yaw() + 40.0f, 20.0f);
    rt().RunFrames(64);
    const Vec3 e = rig->vrCameraHeading()->LocalEulerAngles();
    EXPECT_NEAR(engine::Math::DeltaAngle(yaw0, e.y), 40.0f, 1.0f);
    EXPECT_NEAR(engine::Math::DeltaAngle(0.0f, e.x), 20.0f, 1.0f);

    const int stages = static_cast<int>(director->keyObjs.size()) - 1;
    int started = 0;
    bool wasStarted = false;
    for (int i = 0; i < 20000 && rt().Scenes().ActiveSceneName() == "party"; ++i) {
        AutopilotStep();
        if (rt().FindObjectOfType<ride::ControllCamera>() != director) break;
        started += director->start && !wasStarted;
        wasStarted = director->start;
        if (i == 12 * 32) {
            EXPECT_FALSE(plane->ActiveSelf()) << "the warning goes after 10 s";
        }
    }
    EXPECT_EQ(started, stages);
    EXPECT_NE(rt().Scenes().ActiveSceneName(), "party") << "the exit loads the next scene";
}

}  // namespace
