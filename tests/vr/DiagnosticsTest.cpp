/*
 * Runs small diagnostic components for a set number of frames and checks what they draw, log or
 * change. Each test adds a component to a fresh object, steps the runtime and reads the result
 * from its fields, the drawn labels, the camera mask, the active scene or the log. The clock
 * advances by a fixed step, so rates and delays can be worked out in frames.
 */
#include <gtest/gtest.h>

#include "VrFixture.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/SettingsStore.h"
#include "engine/imgui/Gui.h"
#include "vr/Console.h"
#include "vr/HUDFPS.h"
#include "vr/JoyStickTestAgain.h"

namespace {

class DiagnosticsTest : public VrFixture {
  protected:
    void SetUp() override {
        VrFixture::SetUp();
        // 1/64 is exact in binary, so summed steps carry no rounding error and the rate prints as
        // 64.0.
        rt().GetTime().fixedRawStep = 1.0f / 64.0f;
    }
};

TEST_F(DiagnosticsTest, FrameRateLabelAveragesEveryHalfSecond) {
    auto& hud = rt().CreateObject("HUD").AddComponent<vr::HUDFPS>();
    rt().RunFrames(1);
    EXPECT_EQ(hud.sFPS, "") << "no rate before any frame was counted";
    EXPECT_EQ(hud.startRect, engine::GuiRect(5, 720 - 144 - 5, 142, 144)) << "set when drawn";
    // 40 frames make 0.625 s, enough to complete one half-second average.
    rt().RunFrames(40);
    EXPECT_EQ(hud.sFPS, "64.0");
    auto& labels = rt().Get<engine::Gui>().Commands();
    ASSERT_EQ(labels.size(), 1u);
    ASSERT_FALSE(labels[0].lines.empty());
    EXPECT_EQ(labels[0].lines[0].text, "64.0");
    // Scaled time does not change the rate shown; a paused clock adds nothing.
    rt().GetTime().SetTimeScale(0.5f);
    // 80 frames are 1.25 s of raw time and 0.625 s of scaled time, so an interval ends on either
    // clock.
    rt().RunFrames(80);
    EXPECT_EQ(hud.sFPS, "64.0");
    rt().GetTime().SetTimeScale(0.0f);
    rt().RunFrames(80);
    EXPECT_EQ(hud.sFPS, "64.0") << "no division by a zero step";

    struct Case {
        float fps;
        int decimals;
        const char* text;
    } cases[] = {
        {59.94f, 1, "59.9"}, {59.94f, 0, "60"}, {59.94f, -3, "60"}, {0.5f, 12, "0.5000000000"}};
    // The decimals are kept within 0 to 10: -3 prints like 0, and 12 gives ten places.
    for (const Case& c : cases) EXPECT_EQ(vr::HUDFPS::Format(c.fps, c.decimals), c.text);
}

TEST_F(DiagnosticsTest, MaskSwitchesTheMainCameraAndCamOnLoadsTheAdapter) {
    auto& camObject = rt().CreateObject("Main Camera");
    auto& cam = camObject.AddComponent<engine::Camera>();
    auto& hud = rt().CreateObject("HUD").AddComponent<vr::HUDFPS>();
    hud.withOutWater.value = 0x0Fu;
    hud.all.value = 0xFFu;
    rt().RunFrames(1);
    hud.mask(1);
    EXPECT_EQ(cam.cullingMask.value, 0x0Fu);
    hud.mask(0);
    EXPECT_EQ(cam.cullingMask.value, 0x0Fu) << "0.08 s later";
    // Six frames are 0.094 s, just past the delay.
    rt().RunFrames(6);
    EXPECT_EQ(cam.cullingMask.value, 0xFFu);

    WriteAsset("scenes/adapter.json", R"({"objects": [{"id": 1, "name": "AdapterRoot"}]})");
    rt().Scenes().SetBuildList({{"Adapter", "scenes/adapter.json"}});
    hud.camOn();
    // The requested scene becomes active during this frame.
    rt().RunFrames(1);
    EXPECT_EQ(rt().Scenes().ActiveSceneName(), "Adapter");
}

TEST_F(DiagnosticsTest, ConsoleReportsTheStoredLensDistanceAndSurvivesLoads) {
    // A stored value of -1 means that the key is deleted, for which the console logs 0.
    for (const auto& [stored, line] : {std::pair<float, const char*>{55.7f, "55.7"}, {-1, "0"}}) {
        Restart();
        if (stored >= 0)
            rt().Settings().SetFloat("ZLK_lensDistance", stored);
        else
            rt().Settings().DeleteKey("ZLK_lensDistance");
        auto& o = rt().CreateObject("Console");
        o.AddComponent<vr::Console>();
        rt().RunFrames(1);
        EXPECT_TRUE(o.SurvivesLoads());
        ASSERT_FALSE(log_->Lines().empty());
        EXPECT_EQ(log_->Lines().back().text, line);
    }
}

TEST_F(DiagnosticsTest, JoystickTestLogsPadsButtonsAndAxesEveryFrame) {
    rt().CreateObject("Test").AddComponent<vr::JoyStickTestAgain>();
    rt().RunFrames(2);
    // Two frames, two lines: the message repeats every frame.
    EXPECT_EQ(log_->Count("NOOOOOO joyStick"), 2u);
    log_->Clear();
    input->SetJoystickNames({"Pad A", "Pad B"});
    input->SetKey("joystick button 5", true);
    input->SetAxis("Axis3", -0.7f);
    input->SetAxis("Axis4", 0.5f);   // not beyond 0.5
    input->SetAxis("Axis20", 0.9f);  // outside the scan of 0..19
    rt().RunFrames(1);
    EXPECT_EQ(log_->Count("Pad A-connecteed"), 1u);
    EXPECT_EQ(log_->Count("Pad B-connecteed"), 1u);
    EXPECT_EQ(log_->Count("NOOOOOO"), 0u);
    EXPECT_EQ(log_->Count("put button 5"), 1u);
    EXPECT_EQ(log_->Count("put button"), 1u);
    EXPECT_EQ(log_->Count("Set axis 3"), 1u);
    // The shorter text would match a line for any axis, so a count of one rules out axes 4 and 20.
    // Axis 3 at -0.7 shows that the size counts, not the sign.
    EXPECT_EQ(log_->Count("Set axis"), 1u);
}

}  // namespace
