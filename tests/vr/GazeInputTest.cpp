/*
 * Checks that world-space buttons can be pressed by looking at them, and that a rig controller
 * sets this up in a scene. The first fixture builds a camera, an event system and a canvas; tests
 * aim by moving the camera, advance time in fixed steps and read the module's state, the progress
 * bar and the recorded press times. The second fixture adds a rig with its own UI camera and lets
 * the controller find or create the event system and bind the canvases. Press times are in real
 * time, measured from the step in which the gaze first finds its target.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/EventHandlers.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/GraphicRaycaster.h"
#include "engine/canvas/RawImage.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Slider.h"
#include "engine/canvas/StandaloneInputModule.h"
#include "engine/canvas/Toggle.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Texture.h"
#include "tests/vr/VrFixture.h"
#include "vr/VRInputModule.h"
#include "vr/VR_canvasUIcontroller.h"

using namespace engine;
using vr::VRInputModule;

namespace {

// Writes "down X", "click X", "up X" for the object it sits on.
class PressLog : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
  public:
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    // Borrowed from the test and must outlive the component; while it is null nothing is recorded.
    std::vector<std::string>* lines = nullptr;

  private:
    void Add(const char* what) {
        if (lines) lines->push_back(std::string(what) + " " + Owner().Name());
    }
};

// Handles clicks but not pointer-down, so a submit must find its target even where no object takes
// the down event.
class ClickOnly : public Component, public IPointerClickHandler {
  public:
    void OnPointerClick(PointerEventData&) override { ++clicks; }
    int clicks = 0;
};

// Stands in for the menu framework, which is found by its type name.
class FakeMenu : public Component {};

}  // namespace

// A camera at the origin looking along +z at an 8 x 6 world canvas 10 units away; an event
// system with the gaze module and a disabled standard module. The screen centre is the gaze.
class GazeInputTest : public VrFixture {
  protected:
    // The standard module is disabled before the gaze module is added, because an enabled one
    // makes the gaze module switch itself off.
    void SetUp() override {
        VrFixture::SetUp();
        SceneObject& camObject = rt().CreateObject("MainCamera");
        camera = &camObject.AddComponent<Camera>();
        SceneObject& esObject = rt().CreateObject("EventSystem");
        es = &esObject.AddComponent<EventSystem>();
        standard = &esObject.AddComponent<StandaloneInputModule>();
        standard->SetEnabled(false);
        gaze = &esObject.AddComponent<VRInputModule>();

        SceneObject& c = rt().CreateObject("Canvas");
        auto& rect = c.UseTransform<RectTransform>();
        rect.SetSizeDelta({8.0f, 6.0f});
        rect.SetPosition({0.0f, 0.0f, 10.0f});
        canvas = &c.AddComponent<Canvas>();
        canvas->renderMode = CanvasRenderMode::kWorldSpace;
        canvas->worldCamera = camera;
        c.AddComponent<GraphicRaycaster>();
    }

    // The position is relative to the parent, so offsets add up through nested rectangles. The
    // image gives the raycaster something to hit.
    SceneObject& Rect(SceneObject& parent, const std::string& name, Vec2 at, Vec2 size) {
        SceneObject& o = rt().CreateObject(name, &parent.GetTransform());
        auto& r = o.UseTransform<RectTransform>();
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(at);
        o.AddComponent<UiImage>();
        return o;
    }
    // Each press stores its real time. The listener keeps the pointer, so the vector has to
    // outlive the button; null means that presses are not recorded.
    Button& MakeButton(const std::string& name, Vec2 at, std::vector<double>* presses) {
        SceneObject& o = Rect(canvas->Owner(), name, at, {1.5f, 1.0f});
        auto& b = o.AddComponent<Button>();
        if (presses)
            b.onClick.AddListener([this, presses](const CallArg&) {
                presses->push_back(rt().GetTime().realtimeSinceStartup);
            });
        return b;
    }
    // The gaze goes straight ahead from the camera, so moving it aims at a canvas point.
    void LookAt(Vec2 canvasPoint) {
        // The camera is shifted, not turned, so its x and y equal the canvas point it looks at.
        camera->GetTransform().SetPosition({canvasPoint.x, canvasPoint.y, 0.0f});
    }
    // The canvas reaches only 4 units to each side of its centre, so from x = 100 the gaze misses
    // it.
    void LookAway() { camera->GetTransform().SetPosition({100.0f, 0.0f, 0.0f}); }
    double Now() { return rt().GetTime().realtimeSinceStartup; }
    // The small tolerance stops rounding from adding a step: 1.0 s is eight steps of 0.125 s.
    void RunFor(double seconds) {
        double end = Now() + seconds;
        while (Now() < end - 1e-9) rt().Step();
    }
    // Looks the bar up by name and gives null until one exists. BarFill() does not check for that,
    // so call it only after the bar was made.
    SceneObject* Bar() { return canvas->Owner().Find(VRInputModule::kProgressBarName); }
    bool BarShown() { return Bar() && Bar()->ActiveSelf(); }
    float BarFill() { return Bar()->GetComponent<UiImage>()->FillAmount(); }
    // One step with the key down and one with it up, so the next call counts as a new press. It
    // also moves time on by two steps.
    void PressSubmit() {
        input->SetKey("joystick button 0", true);
        rt().Step();
        input->SetKey("joystick button 0", false);
        rt().Step();
    }

    // Real time covered by one Step(). The time limits below are built on it, so it must agree
    // with the fixture's clock.
    static constexpr double kStep = 0.125;
    Camera* camera = nullptr;
    EventSystem* es = nullptr;
    StandaloneInputModule* standard = nullptr;
    VRInputModule* gaze = nullptr;
    Canvas* canvas = nullptr;
    std::vector<std::string> lines;
};

TEST_F(GazeInputTest, SteadyGazePressesAtTwoTenAndEighteenSeconds) {
    std::vector<double> presses;
    Button& button = MakeButton("Button", {0, 0}, &presses);
    rt().Step();
    // The dwell starts only once the gaze has found the button, so the start time is taken after
    // this first step.
    ASSERT_EQ(gaze->lastActiveButton.Get(), &button.Owner());
    const double start = Now();

    // Shown state sampled each frame, as (time since start, shown).
    std::vector<std::pair<double, bool>> shown;
    while (Now() - start < 18.6) {
        rt().Step();
        shown.emplace_back(Now() - start, BarShown());
        // Nine seconds are exactly 72 steps, so one sample lands here. The bar came back at about
        // 8 s and fills over 2 s, hence (9 - 8) / 2 = 0.5.
        if (std::fabs(Now() - start - 9.0) < 1e-9) {
            EXPECT_NEAR(BarFill(), 0.5f, 0.1f);
        }
    }
    ASSERT_EQ(presses.size(), 3u);
    const double expected[] = {2.0, 10.0, 18.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(presses[i] - start, expected[i]) << i;
        // A press comes on a step after its threshold, and each round may add one more step of
        // delay. The third may therefore come as late as 18 + 3 * 0.125 = 18.375 s, still inside
        // the 18.6 s loop.
        EXPECT_LE(presses[i] - start, expected[i] + (i + 1) * kStep) << i;
    }
    for (const auto& [t, on] : shown) {
        // After a press the bar stays hidden until about 8 s. The checked windows leave out the
        // moments of change, where one step decides.
        if (t > 2.0 + kStep && t < 8.0) {
            EXPECT_FALSE(on) << "bar shown at " << t;
        }
        if (t > 8.5 && t < 10.0) {
            EXPECT_TRUE(on) << "bar absent at " << t;
        }
    }
    // One bar and one pointer, reused across the presses.
    int bars = 0, pointers = 0;
    // Counts by name among all children of the canvas, so a second bar or pointer made for a later
    // press would show up.
    for (Transform* child : canvas->GetTransform().Children()) {
        bars += child->Owner().Name() == VRInputModule::kProgressBarName;
        pointers += child->Owner().Name() == VRInputModule::kPointerName;
    }
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(pointers, 1);
}

TEST_F(GazeInputTest, DwellRunsOnRealTimeWhateverTheTimeScale) {
    std::vector<double> presses;
    MakeButton("Button", {0, 0}, &presses);
    // With scaled time stopped, only a dwell measured in real time can still end in a press.
    rt().GetTime().SetTimeScale(0.0f);
    rt().Step();
    const double start = Now();
    RunFor(2.0);
    EXPECT_TRUE(presses.empty());
    // At 2.0 s the threshold is not yet passed. Two more steps cover the wait for it and the step
    // spent finding the button.
    RunFor(2 * kStep);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_GT(presses[0] - start, 2.0);
}

TEST_F(GazeInputTest, CreatedPointerAndBarFollowTheGazeOnTheLookedAtRectangle) {
    MakeButton("Button", {1.0f, 0.5f}, nullptr);
    // Off the button's centre by 0.2 and 0.1 but still inside its 1.5 x 1 area. The pointer must
    // therefore follow the gaze point and not the button.
    LookAt({1.2f, 0.6f});
    RunFor(4 * kStep);

    SceneObject* pointer = canvas->Owner().Find(VRInputModule::kPointerName);
    ASSERT_NE(pointer, nullptr);
    auto* pointerRect = dynamic_cast<RectTransform*>(&pointer->GetTransform());
    ASSERT_NE(pointerRect, nullptr);
    EXPECT_EQ(gaze->cursor.Get(), pointerRect);
    // The size follows from canvas width plus height: 14 * 0.04 = 0.56 on both sides. The bar uses
    // 0.08 and comes to 1.12.
    EXPECT_FLOAT_EQ(pointerRect->SizeDelta().x, (8.0f + 6.0f) * 0.04f);
    EXPECT_FLOAT_EQ(pointerRect->SizeDelta().y, (8.0f + 6.0f) * 0.04f);
    EXPECT_EQ(pointerRect->Pivot(), Vec2(0.3f, 0.85f));
    // Without a texture it is there but fully transparent.
    EXPECT_EQ(pointer->GetComponent<RawImage>()->color, Color(1, 1, 1, 0));
    EXPECT_TRUE(pointer->ActiveSelf());
    Vec3 p = pointerRect->Position();
    EXPECT_NEAR(p.x, 1.2f, 1e-4f);
    EXPECT_NEAR(p.y, 0.6f, 1e-4f);
    EXPECT_NEAR(p.z, 10.0f, 1e-4f);

    SceneObject* bar = Bar();
    ASSERT_NE(bar, nullptr);
    auto* image = bar->GetComponent<UiImage>();
    EXPECT_EQ(image->type, UiImage::Type::kFilled);
    EXPECT_EQ(image->fillMethod, UiImage::FillMethod::kRadial360);
    EXPECT_EQ(image->fillOrigin, 2);
    EXPECT_EQ(image->color, Color(1, 1, 1, 0));
    EXPECT_FLOAT_EQ(static_cast<RectTransform&>(bar->GetTransform()).SizeDelta().x,
                    (8.0f + 6.0f) * 0.08f);
    // With raycasts blocked by the bar, the gaze would hit the bar instead of the button behind it
    // and the dwell would be lost.
    auto* group = bar->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    // At the gaze point, 0.1 towards the viewer; the bar does not block the gaze.
    Vec3 b = bar->GetTransform().Position();
    EXPECT_NEAR(b.x, 1.2f, 1e-4f);
    EXPECT_NEAR(b.y, 0.6f, 1e-4f);
    // The canvas lies at z = 10 and the camera at 0, so 0.1 towards the viewer is 9.9.
    EXPECT_NEAR(b.z, 9.9f, 1e-4f);
    EXPECT_EQ(gaze->currentLook.Get()->Name(), "Button");
}

TEST_F(GazeInputTest, GivenGraphicsAndExistingChildrenAreUsed) {
    auto tex = std::make_shared<Texture>(Texture::Detached(4, 4, "gaze"));
    gaze->SetProgressBarTexture(tex);
    gaze->SetVRpointerTexture(tex);
    // An inactive child that already bears the bar's name. The module must adopt it, activate it
    // and give it the canvas group, without making a second one.
    SceneObject& mine = Rect(canvas->Owner(), VRInputModule::kProgressBarName, {3, 2}, {1, 1});
    mine.SetActive(false);
    MakeButton("Button", {0, 0}, nullptr);
    RunFor(3 * kStep);
    EXPECT_EQ(Bar(), &mine);
    EXPECT_TRUE(mine.ActiveSelf());
    EXPECT_NE(mine.GetComponent<CanvasGroup>(), nullptr);
    EXPECT_FALSE(mine.GetComponent<CanvasGroup>()->blocksRaycasts);
    SceneObject* pointer = canvas->Owner().Find(VRInputModule::kPointerName);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->GetComponent<RawImage>()->texture, tex);
    // With a texture set the pointer is opaque white; without one its alpha is 0.
    EXPECT_EQ(pointer->GetComponent<RawImage>()->color, Color(1.0f));
}

TEST_F(GazeInputTest, SelectableRules) {
    SceneObject& root = canvas->Owner();
    SceneObject& button = Rect(root, "Button", {0, 0}, {1, 1});
    button.AddComponent<Button>();
    SceneObject& label = Rect(button, "Label", {0, 0}, {1, 1});
    SceneObject& toggle = Rect(root, "Toggle", {0, 0}, {1, 1});
    toggle.AddComponent<Toggle>();
    SceneObject& background = Rect(toggle, "Background", {0, 0}, {1, 1});
    SceneObject& checkmark = Rect(background, "Checkmark", {0, 0}, {1, 1});
    SceneObject& slider = Rect(root, "Slider", {0, 0}, {1, 1});
    slider.AddComponent<Slider>();
    SceneObject& sliderBack = Rect(slider, "Background", {0, 0}, {1, 1});
    SceneObject& fillArea = Rect(slider, "Fill Area", {0, 0}, {1, 1});
    SceneObject& fill = Rect(fillArea, "Fill", {0, 0}, {1, 1});
    SceneObject& handleArea = Rect(slider, "Handle Slide Area", {0, 0}, {1, 1});
    SceneObject& handle = Rect(handleArea, "Handle", {0, 0}, {1, 1});
    SceneObject& panel = Rect(root, "Panel", {0, 0}, {1, 1});
    SceneObject& text = Rect(panel, "Text", {0, 0}, {1, 1});

    // A button counts itself and its label. For a toggle or a slider the control's own object does
    // not count but the parts below it do, at any depth built here. The slider's handle is the
    // exception, although it lies as deep as the fill, which does count.
    struct Case {
        SceneObject* object;
        bool selectable;
    } cases[] = {
        {&button, true},    {&label, true},      {&toggle, false},    {&background, true},
        {&checkmark, true}, {&slider, false},    {&sliderBack, true}, {&fillArea, true},
        {&fill, true},      {&handleArea, true}, {&handle, false},    {&panel, false},
        {&text, false},     {&root, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VRInputModule::IsSelectable(*c.object), c.selectable) << c.object->Name();
}

TEST_F(GazeInputTest, GazeOnAButtonLabelPressesTheButtonAndOnASliderHandleDoesNothing) {
    std::vector<double> presses;
    Button& button = MakeButton("Button", {-2, 0}, &presses);
    // The label covers the middle of the button, so the gaze hits the label and the press has to
    // be passed up to the parent.
    Rect(button.Owner(), "Label", {0, 0}, {1.2f, 0.8f});
    SceneObject& slider = Rect(canvas->Owner(), "Slider", {2, 0}, {2, 0.4f});
    slider.AddComponent<Slider>();
    SceneObject& area = Rect(slider, "Handle Slide Area", {0, 0}, {2, 0.4f});
    Rect(area, "Handle", {0, 0}, {0.4f, 0.4f});

    LookAt({-2, 0});
    // 2.5 s is enough for one press, while the next would be due only at about 10 s.
    RunFor(2.5);
    EXPECT_EQ(gaze->currentLook->Name(), "Label");
    EXPECT_EQ(presses.size(), 1u);

    LookAt({2, 0});
    // Longer than the dwell of 2 s, so a handle treated as pressable would have shown a bar by
    // now.
    RunFor(3.0);
    EXPECT_EQ(gaze->currentLook->Name(), "Handle");
    EXPECT_EQ(gaze->lastActiveButton.Get(), nullptr);
    EXPECT_FALSE(BarShown());
}

TEST_F(GazeInputTest, LookingAtAnotherButtonRestartsTheDwell) {
    std::vector<double> presses;
    Button& a = MakeButton("A", {-2, 0}, &presses);
    Button& b = MakeButton("B", {2, 0}, &presses);
    LookAt({-2, 0});
    // Three looks of 1.5 s add up to 4.5 s, but none reaches 2 s by itself. A dwell that carried
    // over between buttons would press.
    RunFor(1.5);
    LookAt({2, 0});
    RunFor(1.5);
    EXPECT_EQ(gaze->lastActiveButton.Get(), &b.Owner());
    LookAt({-2, 0});
    RunFor(1.5);
    EXPECT_TRUE(presses.empty());
    EXPECT_EQ(gaze->lastActiveButton.Get(), &a.Owner());
    // Of the twelve steps in 1.5 s the first only finds the button. The other eleven count: 11 *
    // 0.125 = 1.375 s of the 2 s dwell.
    EXPECT_NEAR(BarFill(), 1.375f / 2.0f, 0.07f);
    // Brings this look to 2.25 s, past the threshold with a step to spare.
    RunFor(0.75);
    EXPECT_EQ(presses.size(), 1u);
}

TEST_F(GazeInputTest, GazeLeavingTheUiForgetsTheBarAndTheNextDwellRestartsIt) {
    std::vector<double> presses;
    MakeButton("Button", {0, 0}, &presses);
    RunFor(1.0);
    SceneObject* bar = Bar();
    ASSERT_NE(bar, nullptr);
    const float before = BarFill();
    // Seven counted steps are 0.875 s, so the fill stands near 0.44 before the gaze leaves.
    EXPECT_GT(before, 0.3f);

    LookAway();
    rt().Step();
    EXPECT_EQ(gaze->currentLook.Get(), nullptr);
    // Only the module's reference is dropped. The object stays under the canvas, which lets the
    // next dwell pick up the same bar by name.
    EXPECT_EQ(gaze->circleProgressBar.Get(), nullptr);
    EXPECT_EQ(gaze->lastActiveButton.Get(), nullptr);
    EXPECT_EQ(gaze->cursor.Get(), nullptr);
    EXPECT_TRUE(bar->ActiveSelf());  // forgotten, not hidden
    EXPECT_FALSE(canvas->Owner().Find(VRInputModule::kPointerName)->ActiveSelf());

    LookAt({0, 0});
    RunFor(2 * kStep);
    EXPECT_EQ(Bar(), bar);
    EXPECT_EQ(gaze->circleProgressBar.Get(), bar->GetComponent<UiImage>());
    // One step finds the button and one counts: 0.125 / 2 = 0.06. A fill carried over from before
    // would still be above 0.3.
    EXPECT_LT(BarFill(), 0.1f);
    EXPECT_TRUE(presses.empty());
}

TEST_F(GazeInputTest, SubmitPressesWhatTheGazeIsOnThroughItsAncestors) {
    SceneObject& panel = Rect(canvas->Owner(), "Panel", {-2, 0}, {2, 2});
    panel.AddComponent<PressLog>().lines = &lines;
    // Lies in front of the panel and handles nothing itself, so the event has to climb to the
    // panel.
    Rect(panel, "Deco", {0, 0}, {1, 1});
    SceneObject& clickHost = Rect(canvas->Owner(), "ClickHost", {2, 0}, {2, 2});
    auto& clicks = clickHost.AddComponent<ClickOnly>();
    Rect(clickHost, "Icon", {0, 0}, {1, 1});

    LookAt({-2, 0});
    // The submit acts on what the gaze is already on, so one step is needed after each move of the
    // camera.
    rt().Step();
    PressSubmit();
    // The order is part of the check: the click comes before the release. The press is then
    // credited to the panel and not to the child that was hit.
    EXPECT_EQ(lines, (std::vector<std::string>{"down Panel", "click Panel", "up Panel"}));
    EXPECT_EQ(gaze->currentPressed.Get(), &panel);

    LookAt({2, 0});
    rt().Step();
    PressSubmit();
    EXPECT_EQ(clicks.clicks, 1);
    EXPECT_EQ(gaze->currentPressed.Get(), &clickHost);

    // Nothing under the gaze: nothing pressed.
    LookAway();
    rt().Step();
    PressSubmit();
    // Still the three lines of the first press, so neither the second submit nor the one into
    // empty space reached the panel again.
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(clicks.clicks, 1);
}

TEST_F(GazeInputTest, EnabledStandardModuleTakesOver) {
    std::vector<double> presses;
    MakeButton("Button", {0, 0}, &presses);
    standard->SetEnabled(true);
    // A working dwell would have pressed by now. The gaze module is expected to have disabled
    // itself before it made a bar.
    RunFor(3.0);
    EXPECT_FALSE(gaze->Enabled());
    EXPECT_TRUE(presses.empty());
    EXPECT_EQ(Bar(), nullptr);
}

// The controller on a rig root, with the rig's UI camera under "VRCamera".
class GazeControllerTest : public GazeInputTest {
  protected:
    // The camera sits at Rig/VRCamera/VR_UI_dummyCamera and is added before the controller, so it
    // is there when Init looks for it.
    vr::VR_canvasUIcontroller& MakeController() {
        SceneObject& root = rt().CreateObject("Rig");
        SceneObject& head = rt().CreateObject("VRCamera", &root.GetTransform());
        SceneObject& ui = rt().CreateObject("VR_UI_dummyCamera", &head.GetTransform());
        uiCamera = &ui.AddComponent<Camera>();
        return root.AddComponent<vr::VR_canvasUIcontroller>();
    }
    // Copies the project's own resource into the test's assets folder under the same relative
    // path, from which the controller loads it. WASP_ASSETS names the source folder; without it,
    // "assets" below the working directory is used.
    void UseShippedEventSystemResource() {
        const char* assets = std::getenv("WASP_ASSETS");
        std::ifstream in(std::string(assets ? assets : "assets") +
                         "/resources/ZelkorResources/EventSystem.json");
        ASSERT_TRUE(in.good());
        std::stringstream text;
        text << in.rdbuf();
        WriteAsset("resources/ZelkorResources/EventSystem.json", text.str());
    }
    Camera* uiCamera = nullptr;
};

TEST_F(GazeControllerTest, SceneWithoutEventSystemGetsTheResourceWithGazeActive) {
    UseShippedEventSystemResource();
    rt().Destroy(es->Owner());
    // Lets the destruction take effect, so the controller does not find the old event system.
    rt().Step();
    auto& controller = MakeController();
    // These values are set before the first step, because the controller hands them to the module
    // while it initialises.
    controller.lookToPressTime = 1.0f;
    auto tex = std::make_shared<Texture>(Texture::Detached(4, 4, "gaze"));
    controller.defaultProgressBarTex = tex;
    controller.defaultPointerTex = tex;
    std::vector<double> presses;
    MakeButton("Button", {0, 0}, &presses);
    rt().Step();  // first run: event system made, canvases bound

    EventSystem* made = controller.sceneEventSystem.Get();
    ASSERT_NE(made, nullptr);
    auto* module = made->Owner().GetComponent<VRInputModule>();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(made->Owner().GetComponents<VRInputModule>().size(), 1u);
    EXPECT_FLOAT_EQ(module->timeToLookPress, 1.0f);
    EXPECT_EQ(module->circleProgressBarSprite, tex);
    EXPECT_EQ(module->vrPointerTexture, tex);
    ASSERT_NE(module->sim.Get(), nullptr);
    // The resource must bring a standard module with it, switched off; left on, it would take over
    // from the gaze.
    EXPECT_FALSE(module->sim->Enabled());
    EXPECT_EQ(canvas->worldCamera.Get(), uiCamera);

    // The gaze works through the UI camera with the new dwell time.
    uiCamera->GetTransform().SetPosition({0, 0, 0});
    // 1.5 s passes the new dwell of 1 s but would be too short for the usual 2 s.
    RunFor(1.5);
    EXPECT_EQ(presses.size(), 1u);

    // A second Init finds everything in place and refreshes the values.
    controller.lookToPressTime = 3.0f;
    controller.Init();
    // Running Init twice must not leave duplicates: still one event system and one module, with
    // the new dwell time written into the existing module.
    EXPECT_EQ(rt().FindObjectsOfType<EventSystem>().size(), 1u);
    EXPECT_EQ(made->Owner().GetComponents<VRInputModule>().size(), 1u);
    EXPECT_FLOAT_EQ(module->timeToLookPress, 3.0f);
}

TEST_F(GazeControllerTest, SceneEventSystemGetsTheModuleAndOnlyWorldCanvasesAreBound) {
    // Removes only the module and keeps its event system. The fixture's gaze pointer must not be
    // used after this.
    rt().Destroy(*gaze);
    rt().Step();
    SceneObject& overlay = rt().CreateObject("Overlay");
    auto& overlayCanvas = overlay.AddComponent<Canvas>();
    // A world canvas that differs from the bound one only in being inactive, so it shows that Init
    // passes over inactive objects.
    SceneObject& hidden = rt().CreateObject("Hidden");
    auto& hiddenCanvas = hidden.AddComponent<Canvas>();
    hiddenCanvas.renderMode = CanvasRenderMode::kWorldSpace;
    hidden.SetActive(false);

    auto& controller = MakeController();
    controller.Init();
    EXPECT_EQ(controller.sceneEventSystem.Get(), es);
    auto* module = es->Owner().GetComponent<VRInputModule>();
    ASSERT_NE(module, nullptr);
    // The standard module already on the object is linked, so the new gaze module can watch it.
    EXPECT_EQ(module->sim.Get(), standard);
    EXPECT_EQ(controller.UI_dummyCamera.Get(), uiCamera);
    EXPECT_EQ(canvas->worldCamera.Get(), uiCamera);
    EXPECT_EQ(overlayCanvas.worldCamera.Get(), nullptr);
    EXPECT_EQ(hiddenCanvas.worldCamera.Get(), nullptr);
}

TEST_F(GazeControllerTest, MissingResourceLeavesNoEventSystemAndNoCrash) {
    rt().Destroy(es->Owner());
    rt().Step();
    auto& controller = MakeController();
    rt().RunFrames(2);
    EXPECT_EQ(controller.sceneEventSystem.Get(), nullptr);
    EXPECT_EQ(rt().FindObjectOfType<EventSystem>(), nullptr);
    // The log has to name the resource that could not be loaded.
    EXPECT_TRUE(log_->Contains("ZelkorResources/EventSystem"));
    controller.SetEventSystemState(true);  // nothing to switch
}

TEST_F(GazeControllerTest, EventSystemStateSwitchesModulesOnlyWithTheMenuFramework) {
    auto& controller = MakeController();
    controller.Init();
    controller.SetEventSystemState(true);
    EXPECT_FALSE(standard->Enabled());  // no menu framework: left alone
    EXPECT_TRUE(gaze->Enabled());

    rt().Types().Register<FakeMenu>("ZKUIBase");
    rt().CreateObject("Menu").AddComponent<FakeMenu>();
    // True hands input to the standard module and false gives it back to the gaze. No step runs
    // between call and check, so the switch is made by the call itself.
    controller.SetEventSystemState(true);
    EXPECT_TRUE(standard->Enabled());
    EXPECT_FALSE(gaze->Enabled());
    controller.SetEventSystemState(false);
    EXPECT_FALSE(standard->Enabled());
    EXPECT_TRUE(gaze->Enabled());
}
