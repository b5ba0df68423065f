/*
 * Drives the setup overlay and the animated menu by taps and direct calls, then reads the results
 * from GUI draw commands, panel visibility, input modules and the stored lens distance. Most tests
 * build their objects in code: a rig first, then the overlay or menu, then one frame before
 * anything is tapped or read. Opening a panel hands input to touch, and closing it hands input
 * back. The viewer choice passes through both the shared controller state and the settings store,
 * so the tests check the two together. The last fixture repeats the main path on the real setup
 * scene.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "VrFixture.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/RawImage.h"
#include "engine/canvas/StandaloneInputModule.h"
#include "engine/canvas/Toggle.h"
#include "engine/canvas/TouchInputModule.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/TypeBuilder.h"
#include "engine/imgui/Gui.h"
#include "engine/render/Texture.h"
#include "tests/platform/RunModules.h"
#include "vr/VRSetupGUI.h"
#include "vr/ZelkorController.h"
#include "vr/ZlkUIAppearScript.h"

namespace {

using vr::VRSetupGUI;
using vr::ZelkorController;

// Stands in for the gaze input module where the scene has none registered.
class GazeModuleStandIn : public engine::Component {};

// Each call makes a separate texture, so tests can identify one by name, or tell frames with equal
// names apart by pointer.
std::shared_ptr<const engine::Texture> Tex(const char* name) {
    return std::make_shared<engine::Texture>(engine::Texture::Detached(8, 8, name));
}

class SetupGuiTest : public VrFixture {
  protected:
    void SetUp() override {
        VrFixture::SetUp();
        rt().GetScreen().width = 1280;
        rt().GetScreen().height = 720;
        rt().GetTime().fixedRawStep = 1.0f / 64.0f;
        // The name must resolve in every test, because the input switching test dereferences the
        // lookup result. A type already registered under it is left in place.
        if (!rt().Types().Find("VRInputModule"))
            rt().Types().Register<GazeModuleStandIn>("VRInputModule");
        // This is the resource the GUI loads when the scene has no event system. Its object name,
        // TempEvents, is what a test later searches for to see that it is gone.
        WriteAsset("resources/ZelkorResources/EventSystem.json",
                   R"({"objects": [{"id": 1, "name": "TempEvents", "components": [
                       {"type": "EventSystem"}, {"type": "StandaloneInputModule"}]}]})");
    }
    // The GUI's button centre (top-left pixels) as a tap (bottom-left pixels).
    void TapGui(float x, float y) {
        // The tap is booked for the coming frame, since the current one has already been
        // processed. The y flip uses the 720 height from SetUp: a button centre at 688 from the
        // top becomes 32 from the bottom.
        input->Tap(rt().GetTime().frameCount + 1, {x, 720.0f - y});
        rt().RunFrames(2);
    }
    VRSetupGUI& MakeOverlay() {
        auto& o = rt().CreateObject("Setup");
        auto& gui = o.AddComponent<VRSetupGUI>();
        gui.lineTex = Tex("line");
        gui.setupTex = Tex("setup");
        auto& panel = rt().CreateObject("SetupPanel");
        // The panel starts hidden, so the first tap on the button opens it. The toggles below are
        // created as its children.
        panel.SetActive(false);
        gui.setupGO = &panel;
        gui.VRDevicePanel = &rt().CreateObject("Devices", &panel.GetTransform());
        gui.ParametersPanel = &rt().CreateObject("Parameters", &panel.GetTransform());
        auto toggle = [&](const char* name) {
            auto& t = rt().CreateObject(name, &panel.GetTransform()).AddComponent<engine::Toggle>();
            // Every toggle starts off, and quietly, so one found on later was switched by the code
            // under test and no handler ran during setup.
            t.SetIsOnWithoutNotify(false);
            return engine::Ref<engine::Toggle>(t);
        };
        // The order is part of the contract: the GUI picks a viewer by index, with Zelkor at 1 and
        // Cardboard at 2.
        for (const char* n : {"Full", "Zelkor", "Cardboard", "GearVR"})
            gui.HMDtoggle.push_back(toggle(n));
        gui.enableAntidrift = toggle("Antidrift");
        gui.enableCompass = toggle("Compass");
        return gui;
    }
    const std::vector<engine::GuiDrawCommand>& Commands() {
        return rt().Get<engine::Gui>().Commands();
    }
};

TEST_F(SetupGuiTest, OpeningThePanelSwitchesOnTheStoredViewerByWholeMillimetres) {
    // The fraction is dropped, not rounded: 55.7 counts as 55 and selects Zelkor, while rounding
    // would give 56 and Cardboard. The controller still keeps the exact 55.7. The value is stored
    // before the rig exists so that it is there at startup.
    rt().Settings().SetFloat("ZLK_lensDistance", 55.7f);
    MakeRig();
    VRSetupGUI& gui = MakeOverlay();
    rt().RunFrames(1);
    EXPECT_FLOAT_EQ(ZelkorController::State().distanceBetweenLens, 55.7f);
    // Divider and button while the panel is hidden.
    ASSERT_EQ(Commands().size(), 2u);
    EXPECT_EQ(Commands()[0].texture->Name(), "line");
    const engine::GuiRect line = Commands()[0].rect;
    // The divider is 2 pixels wide around the middle of 1280, hence x 639. It runs from 12.8 down
    // to 643.2, which leaves the button at 688 clear. Fields are compared one by one because 12.8
    // has no exact float form.
    const engine::GuiRect want(639, 12.8f, 2, 720 - 12.8f - 76.8f);
    EXPECT_FLOAT_EQ(line.x, want.x);
    EXPECT_FLOAT_EQ(line.y, want.y);
    EXPECT_FLOAT_EQ(line.width, want.width);
    EXPECT_FLOAT_EQ(line.height, want.height);
    EXPECT_EQ(Commands()[1].texture->Name(), "setup");

    TapGui(640, 688);
    EXPECT_TRUE(gui.setupGO->ActiveSelf());
    const bool expected[] = {false, true, false, false};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(gui.HMDtoggle[i]->isOn, expected[i]) << i;
    ASSERT_TRUE(gui.tempEventSystem) << "no event system in the scene: one from the resource";
    rt().RunFrames(1);
    // The remaining command is the button, which must stay so that the panel can be closed again.
    EXPECT_EQ(Commands().size(), 1u) << "no divider while the panel shows";

    TapGui(640, 688);
    EXPECT_FALSE(gui.setupGO->ActiveSelf());
    EXPECT_FALSE(gui.tempEventSystem);
    // The reference is empty right after the closing tap, but the object is looked up only after a
    // further frame.
    rt().RunFrames(1);
    EXPECT_FALSE(rt().FindObject("TempEvents"));
}

TEST_F(SetupGuiTest, InputSwitchesBetweenTouchAndGazeOnTheScenesEventSystem) {
    MakeRig();
    auto& events = rt().CreateObject("EventSystem");
    events.AddComponent<engine::EventSystem>();
    auto& standalone = events.AddComponent<engine::StandaloneInputModule>();
    auto& touch = events.AddComponent<engine::TouchInputModule>();
    engine::Component* gaze = events.AddComponent(*rt().Types().Find("VRInputModule"));
    // Both touch modules start off, the state expected while the panel is closed, so the first tap
    // has to switch all three modules.
    standalone.SetEnabled(false);
    touch.SetEnabled(false);
    VRSetupGUI& gui = MakeOverlay();
    rt().RunFrames(1);
    TapGui(640, 688);
    EXPECT_TRUE(standalone.Enabled());
    EXPECT_TRUE(touch.Enabled());
    EXPECT_FALSE(gaze->Enabled());
    // The scene has its own event system here, so no temporary one may be created.
    EXPECT_FALSE(gui.tempEventSystem);
    TapGui(640, 688);
    EXPECT_FALSE(standalone.Enabled());
    EXPECT_FALSE(touch.Enabled());
    EXPECT_TRUE(gaze->Enabled());
}

TEST_F(SetupGuiTest, PanelOperationsFollowTheirToggles) {
    auto rig = MakeRig();
    VRSetupGUI& gui = MakeOverlay();
    rt().RunFrames(1);
    auto& c = ZelkorController::State();
    // The two flags get opposite values, so the toggles checked below must each have copied their
    // own flag.
    c.useAntiDrift = true;
    c.useCompassForAntiDrift = false;

    gui.ToggleParameters(false);  // shown whatever the state
    EXPECT_TRUE(gui.ParametersPanel->ActiveSelf());
    EXPECT_FALSE(gui.VRDevicePanel->ActiveSelf());
    EXPECT_TRUE(gui.enableAntidrift->isOn);
    EXPECT_FALSE(gui.enableCompass->isOn);

    gui.ToggleVRDevice(true);
    EXPECT_TRUE(gui.VRDevicePanel->ActiveSelf());
    EXPECT_FALSE(gui.ParametersPanel->ActiveSelf());
    gui.ToggleVRDevice(false);
    EXPECT_FALSE(gui.VRDevicePanel->ActiveSelf());

    // Neighbouring distances differ, which makes the check before each switch meaningful: after 60
    // is stored, the setting must still not be 56 when the Cardboard operation is called with
    // false. The fallback of -1 keeps a missing setting from passing for the full screen value of
    // 0.
    struct Case {
        void (VRSetupGUI::*op)(bool);
        float mm;
    } cases[] = {{&VRSetupGUI::ToogleVRDevice_GearVR, 60},
                 {&VRSetupGUI::ToogleVRDevice_CardBoard, 56},
                 {&VRSetupGUI::ToogleVRDevice_Zelkor, 55},
                 {&VRSetupGUI::ToogleVRDevice_FullScreen, 0}};
    for (const Case& k : cases) {
        (gui.*k.op)(false);  // switching off changes nothing
        EXPECT_NE(rt().Settings().GetFloat("ZLK_lensDistance", -1), k.mm);
        (gui.*k.op)(true);
        EXPECT_EQ(c.distanceBetweenLens, k.mm);
        EXPECT_EQ(rt().Settings().GetFloat("ZLK_lensDistance", -1), k.mm);
    }

    gui.enableAntidrift->SetIsOnWithoutNotify(false);
    gui.ToggleParameters_Antidrift(true);  // reads the toggle, not the argument
    EXPECT_FALSE(c.useAntiDrift);
    gui.enableCompass->SetIsOnWithoutNotify(true);
    gui.ToggleParameters_Compass(false);
    EXPECT_TRUE(c.useCompassForAntiDrift);
    EXPECT_TRUE(rig.camera->IsInvoking("InitCompassHeading")) << "the rig's compass was started";
}

TEST_F(SetupGuiTest, NothingIsDrawnWithoutALiveRig) {
    auto rig = MakeRig();
    MakeOverlay();
    auto& menu = rt().CreateObject("Menu").AddComponent<vr::ZlkUIAppearScript>();
    menu.lineTex = Tex("line");
    menu.setupTex = Tex("setup");
    rt().RunFrames(1);
    // The overlay and the menu each draw a divider and a button, which makes four commands.
    EXPECT_EQ(Commands().size(), 4u);
    rig.root->SetActive(false);
    rt().RunFrames(1);
    EXPECT_TRUE(Commands().empty());
}

class MenuAnimationTest : public SetupGuiTest {
  protected:
    // Builds a hidden menu whose animation has the given number of pictures. The contents sit
    // inside the panel with their own alpha, so they can fade separately from the background.
    vr::ZlkUIAppearScript& MakeMenu(int frames) {
        auto& o = rt().CreateObject("Menu");
        auto& m = o.AddComponent<vr::ZlkUIAppearScript>();
        auto& panel = rt().CreateObject("MainUI");
        m.mainUIgo = &panel.AddComponent<engine::RawImage>();
        m.alphaPanel = &rt().CreateObject("Contents", &panel.GetTransform())
                            .AddComponent<engine::CanvasGroup>();
        panel.SetActive(false);
        m.lineTex = Tex("line");
        m.setupTex = Tex("setup");
        for (int k = 0; k < frames; ++k) m.animationPanel.push_back(Tex("frame"));
        return m;
    }
};

TEST_F(MenuAnimationTest, FrameStepsBlendColourThenContents) {
    auto& m = MakeMenu(15);
    // The colour alpha climbs evenly to 0.75 over the whole run: 0.75 * 7 / 14 is 0.375. The
    // contents wait until frame 10 and then use the remaining 4 frames, so frame 12 is halfway,
    // with alpha 0.5 and scale 1.3 - 0.3 * 0.5 = 1.15.
    struct Case {
        int k;
        float colourAlpha, alpha, scale;
    } cases[] = {{0, 0, 0, 1.3f},
                 {7, 0.375f, 0, 1.3f},
                 {10, 0.5357143f, 0, 1.3f},
                 {12, 0.6428571f, 0.5f, 1.15f},
                 {14, 0.75f, 1, 1}};
    for (const Case& c : cases) {
        m.FrameStep(c.k, 15);
        EXPECT_EQ(m.mainUIgo->texture, m.animationPanel[c.k]);
        EXPECT_NEAR(m.mainUIgo->color.a, c.colourAlpha, 1e-5f) << c.k;
        EXPECT_NEAR(m.alphaPanel->alpha, c.alpha, 1e-5f) << c.k;
        EXPECT_NEAR(m.alphaPanel->GetTransform().LocalScale().x, c.scale, 1e-5f) << c.k;
    }
    // Short animations have no late stretch: no division by zero, the contents still arrive.
    auto& shortMenu = MakeMenu(11);
    shortMenu.FrameStep(10, 11);
    EXPECT_EQ(shortMenu.alphaPanel->alpha, 1.0f);
    EXPECT_EQ(shortMenu.alphaPanel->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(MenuAnimationTest, OpensOverNFramesAndClosesBackwards) {
    MakeRig();
    auto& m = MakeMenu(15);
    rt().RunFrames(1);
    // Despite its name this call is a switch: it opens a hidden menu and closes a shown one.
    m.CLoseUIPanel();
    EXPECT_TRUE(m.mainUIgo->Owner().ActiveSelf());
    EXPECT_EQ(m.mainUIgo->color.a, 0.0f) << "frame 0 at once";
    EXPECT_TRUE(m.tempEventSystem) << "touch input while the menu is open";
    // Frame 0 was applied inside the call, so 14 more frames reach the last index, 14.
    rt().RunFrames(14);
    EXPECT_NEAR(m.mainUIgo->color.a, 0.75f, 1e-6f);
    EXPECT_EQ(m.alphaPanel->alpha, 1.0f);
    rt().RunFrames(1);
    EXPECT_TRUE(Commands().empty()) << "no overlay while the menu shows";

    m.CLoseUIPanel();
    EXPECT_FALSE(m.tempEventSystem);
    // Going back takes 14 frames as well, and the panel is still active at frame 0. Hiding it
    // takes one more frame, and the divider and button are checked one frame after that.
    rt().RunFrames(14);
    EXPECT_TRUE(m.mainUIgo->Owner().ActiveSelf());
    EXPECT_EQ(m.mainUIgo->color.a, 0.0f);
    rt().RunFrames(1);
    EXPECT_FALSE(m.mainUIgo->Owner().ActiveSelf());
    rt().RunFrames(1);
    EXPECT_EQ(Commands().size(), 2u);
}

}  // namespace

namespace {

// The shipped setup screen on the shipped assets, operated by touch.
class SetupSceneTest : public VrFixture {
  protected:
    void SetUp() override {
        // This calls the base fixture directly and skips the VrFixture setup, because the runtime
        // is replaced below. Log sink, types, input and head pose all belong to a runtime, so each
        // has to be attached to the new one, and before a scene is loaded.
        EngineFixture::SetUp();
        const char* root = std::getenv("WASP_ASSETS");
        runtime_.reset();
        engine::RuntimeOptions o;
        o.assetsDir = root ? root : "assets";
        o.dataDir = DataDir();
        o.logToStderr = false;
        o.fixedRawStep = 1.0f / 64.0f;
        runtime_ = std::make_unique<engine::Runtime>(o, RunModules());
        log_ = std::make_shared<engine::CaptureLogSink>();
        rt().GetLog().AddSink(log_);
        vr::RegisterTypes(rt().Types());
        localization::RegisterTypes(rt().Types());  // the shipped labels carry keys
        input = std::make_shared<engine::ScriptedInput>();
        input->SetGyroPresent(true);
        rt().Get<engine::Input>().SetSource(input);
        pose = std::make_shared<platform::ManualHeadPose>();
        rt().Get<platform::HeadTracking>().SetSource(pose);
        rt().GetScreen().width = 1280;
        rt().GetScreen().height = 720;
    }
};

TEST_F(SetupSceneTest, ShippedSetupScreenOpensOnTouchAndPicksTheViewer) {
    // The whole part, 56, selects Cardboard at index 2. The value must be stored before the scene
    // loads, because the startup log line is expected to contain 56.2.
    rt().Settings().SetFloat("ZLK_lensDistance", 56.2f);
    rt().Scenes().SetBuildList({{"VRSetup", "scenes/vr_setup.json"}});
    const bool loaded = rt().Scenes().LoadSceneNow(0);
    for (const auto& line : log_->Lines())
        if (line.level == engine::LogLevel::Error) ADD_FAILURE() << line.text;
    ASSERT_TRUE(loaded);
    rt().RunFrames(2);
    auto* gui = rt().FindObjectOfType<VRSetupGUI>();
    ASSERT_TRUE(gui && gui->setupGO && gui->HMDtoggle.size() == 4u);
    auto* touch = rt().FindObjectOfType<engine::StandaloneInputModule>(true);
    ASSERT_TRUE(touch);
    EXPECT_FALSE(touch->Enabled());
    // This is the same button centre that TapGui is given in the other fixture, with the y flip
    // written out.
    input->Tap(rt().GetTime().frameCount + 1, {640, 720 - 688});
    rt().RunFrames(2);
    EXPECT_TRUE(gui->setupGO->ActiveSelf());
    EXPECT_TRUE(touch->Enabled());
    EXPECT_TRUE(gui->HMDtoggle[2]->isOn) << "Cardboard, 56 mm";
    // Choosing it stores the whole number, through the toggle's binding.
    EXPECT_EQ(rt().Settings().GetFloat("ZLK_lensDistance"), 56.0f);
    // The controller must hold the trimmed 56 too, not the 56.2 it was started with.
    EXPECT_EQ(ZelkorController::State().distanceBetweenLens, 56.0f);
    EXPECT_TRUE(log_->Contains("56.2")) << "the console reported the stored distance at start";
}

}  // namespace
