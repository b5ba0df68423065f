/*
 * Plays a phone intro frame by frame and checks when it hands over to the next scene. The first
 * fixture writes two tiny JSON scenes and steps them at 1/64 s, so every real-time limit is a
 * frame count divided by 64. One test lets the intro run untouched for 10 s, the other taps at 2 s
 * and follows the time scale, the drawn picture and the later scene change. The last test builds a
 * second runtime on the real assets at 1/60 s and checks where camera, blends and scene name stand
 * near the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "VrFixture.h"
#include "baked/GameDisplayScript.h"
#include "baked/RegisterTypes.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeBuilder.h"
#include "engine/imgui/Gui.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/platform/RunModules.h"
#include "vr/ZelkorController.h"
#include "vr/ZelkorPhoneStart.h"

namespace {

class PhoneStartTest : public VrFixture {
  protected:
    void SetUp() override {
        VrFixture::SetUp();
        baked::RegisterTypes(rt().Types());
        rt().GetTime().fixedRawStep = 1.0f / 64.0f;
        // Portrait is set on purpose, so the LandscapeLeft seen after one frame must come from the
        // running scene.
        rt().GetScreen().orientation = engine::ScreenOrientation::Portrait;
        WriteAsset("scenes/intro.json", R"({"objects": [
            {"id": 1, "name": "Main Camera", "components": [{"type": "GameDisplayScript"}]},
            {"id": 2, "name": "Start", "components": [{"type": "ZelkorPhoneStart"}]}]})");
        WriteAsset("scenes/next.json", R"({"objects": [{"id": 1, "name": "Next"}]})");
        rt().Scenes().SetBuildList({{"Intro", "scenes/intro.json"}, {"Next", "scenes/next.json"}});
        ASSERT_TRUE(rt().Scenes().LoadSceneNow(0));
    }
    // Runs until the next scene is active; the real seconds it took.
    double RunToNextScene() {
        // The limit is 1280 steps, or 20 s, so a scene that never changes gives -1 and fails the
        // caller's check instead of hanging. The value returned counts from startup, not from this
        // call; a caller starting later has to subtract its own start time.
        for (int i = 0; i < 64 * 20; ++i) {
            rt().Step();
            if (rt().Scenes().ActiveSceneName() == "Next")
                return rt().GetTime().realtimeSinceStartup;
        }
        return -1;
    }
};

TEST_F(PhoneStartTest, WithoutATapTheIntroTakesSevenSecondsThenThree) {
    rt().RunFrames(1);
    EXPECT_EQ(rt().GetScreen().orientation, engine::ScreenOrientation::LandscapeLeft);
    EXPECT_TRUE(vr::ZelkorController::State().initialized);
    auto* start = rt().FindObjectOfType<vr::ZelkorPhoneStart>();
    ASSERT_TRUE(start);
    // The JSON names no display for this component, so the reference must have been found at run
    // time.
    EXPECT_TRUE(start->gds);
    EXPECT_NEAR(RunToNextScene(), 10.0, 0.05);
    EXPECT_EQ(rt().GetTime().TimeScale(), 1.0f);
}

TEST_F(PhoneStartTest, ATapAtTwoSecondsRacesThroughTheRestBehindThePicture) {
    auto* display = rt().FindObjectOfType<baked::GameDisplayScript>();
    // The JSON scene gives the display no picture, so the test supplies one and later compares the
    // drawn texture with this same pointer.
    display->calibratingTex =
        std::make_shared<engine::Texture>(engine::Texture::Detached(64, 32, "calibration"));
    input->Tap(128, {300, 300});  // frame 128 ends 2 s in
    rt().RunFrames(128);
    EXPECT_EQ(rt().GetTime().TimeScale(), 100.0f);
    const double tapped = rt().GetTime().realtimeSinceStartup;
    rt().RunFrames(1);
    const auto& cmds = rt().Get<engine::Gui>().Commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].texture, display->calibratingTex);
    EXPECT_EQ(cmds[0].rect, engine::GuiRect(720, 0, -720, -1280));
    // The rest of the 7 s passes within a few frames, then normal speed for 3 s.
    int fast = 1;
    while (rt().GetTime().TimeScale() > 1.0f && fast < 64) {
        rt().Step();
        ++fast;
    }
    // The 5 s left of the 7 take 0.05 s at scale 100, a little over 3 frames; the bound allows 5,
    // since 5 / 64 is 0.078.
    EXPECT_LE(fast / 64.0, 0.08);
    rt().RunFrames(1);
    EXPECT_TRUE(rt().Get<engine::Gui>().Commands().empty()) << "no picture at normal speed";
    const double next = RunToNextScene();
    EXPECT_NEAR(next - tapped, 0.05 + 3.0, 0.06);
}

}  // namespace

namespace {

// The shipped intro scene on the shipped assets: the flight ends where the tables end and the
// next scene in the build follows.
class PhoneIntroSceneTest : public EngineFixture {};

TEST_F(PhoneIntroSceneTest, ShippedIntroFliesTheCameraAndMovesOn) {
    const char* root = std::getenv("WASP_ASSETS");
    const std::string assets = root ? root : "assets";
    runtime_.reset();
    engine::RuntimeOptions o;
    o.assetsDir = assets;
    o.dataDir = DataDir();
    o.logToStderr = false;
    o.fixedRawStep = 1.0f / 60.0f;
    runtime_ = std::make_unique<engine::Runtime>(o, RunModules());
    log_ = std::make_shared<engine::CaptureLogSink>();
    rt().GetLog().AddSink(log_);
    vr::RegisterTypes(rt().Types());
    baked::RegisterTypes(rt().Types());
    // The same scene file is listed under two names, so the change shows in the active name and
    // build index without needing a second scene.
    rt().Scenes().SetBuildList(
        {{"PhoneIntro", "scenes/phone_intro.json"}, {"Again", "scenes/phone_intro.json"}});
    const bool loaded = rt().Scenes().LoadSceneNow(0);
    // Logged errors are reported before the load result is asserted, because a failed ASSERT ends
    // the test and would hide the cause.
    for (const auto& line : log_->Lines())
        if (line.level == engine::LogLevel::Error) ADD_FAILURE() << line.text;
    ASSERT_TRUE(loaded);
    engine::SceneObject* camera = rt().FindObject("Main Camera");
    engine::SceneObject* phone = rt().FindObject("phone");
    ASSERT_TRUE(camera && phone);
    auto* display = camera->GetComponent<baked::GameDisplayScript>();
    ASSERT_TRUE(display && display->calibratingTex && display->mat);
    rt().RunFrames(1);
    EXPECT_EQ(camera->GetTransform().LocalPosition(), engine::Vec3(0, -0.1f, -6));
    rt().RunFrames(60 * 9 + 40);  // 9.67 s: past the end of the tables, before the change
    EXPECT_EQ(rt().Scenes().ActiveSceneName(), "PhoneIntro");
    const engine::Vec3 p = camera->GetTransform().LocalPosition();
    EXPECT_NEAR(p.x, -8.54f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, -5.91f, 1e-3f);
    EXPECT_FALSE(phone->GetComponent<engine::Renderer>()->Enabled());
    EXPECT_NEAR(display->t, 1.0f, 1e-5f);
    EXPECT_NEAR(display->texT, 1.0f, 1e-5f);
    EXPECT_EQ(display->mat->GetColor("_Color"), display->color2);
    // This brings the total to 611 frames, about 10.2 s, just past the change at 10 s.
    rt().RunFrames(30);
    EXPECT_EQ(rt().Scenes().ActiveSceneName(), "Again");
    EXPECT_EQ(rt().Scenes().ActiveSceneBuildIndex(), 1);
}

}  // namespace
