/*
 * Walks through the joystick setup screen, from a queue of controls to a saved mapping.
 * InitializeJoystickSetup builds one hidden screen from a resource and fills its queue from the
 * enabled parameters in the scene; StartSetup shows it and begins to scan. A capture shows the
 * check mark for a second before the next entry is taken, and the screen closes itself after the
 * last. The queue is a set of parallel lists, so one index gives an entry's type, control number,
 * description and picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "VrFixture.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RawImage.h"
#include "engine/canvas/Text.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SettingsStore.h"
#include "engine/render/Texture.h"
#include "vr/JoystickSetup.h"
#include "vr/JoystickSetupDemo.h"
#include "vr/JoystickSetupParameters.h"
#include "vr/ZelkorInput.h"

namespace {

using vr::JoystickSetup;
using vr::ZelkorInput;

// A file that can't be opened gives an empty string instead of an error, so the caller has to
// check the result. WASP_ASSETS sets the root folder, with "assets" as the fallback.
std::string RealAsset(const std::string& path) {
    const char* root = std::getenv("WASP_ASSETS");
    std::ifstream in(std::string(root ? root : "assets") + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class JoystickSetupTest : public VrFixture {
  protected:
    void SetUp() override {
        VrFixture::SetUp();
        const std::string screen = RealAsset("resources/ZelkorResources/JoystickSetup.json");
        ASSERT_FALSE(screen.empty());
        WriteAsset("resources/ZelkorResources/JoystickSetup.json", screen);
        WriteAsset("textures/white.png", RealAsset("textures/white.png"));
        // A fixed step of 0.25 s makes time countable in frames: four of them span the second for
        // which the check mark shows.
        rt().GetTime().fixedRawStep = 0.25f;
    }
    // Null once the screen has closed, so fetch it again instead of keeping a pointer across the
    // close.
    JoystickSetup* Screen() { return ZelkorInput::State().joystickSetupGO.Get(); }
    float CheckAlpha() { return Screen()->checkMark->color.a; }
    bool CanvasShown() { return Screen()->GetComponent<engine::Canvas>()->Enabled(); }
    engine::SceneObject* LoadScene(const std::string& text) {
        WriteAsset("scenes/s.json", text);
        auto doc = engine::SceneLoader::ReadDocument(rt().Assets(), "scenes/s.json");
        if (!doc) return nullptr;
        return engine::SceneLoader::Instantiate(rt(), **doc, "scenes/s.json");
    }
};

TEST_F(JoystickSetupTest, QueueFromTheSceneIsCapturedInOrderWithTheCheckMark) {
    WriteAsset("textures/stick.png", RealAsset("textures/white.png"));
    ASSERT_TRUE(LoadScene(R"({"objects": [{"id": 1, "name": "Params", "components": [
        {"type": "JoystickSetupParameters", "fields": {"controlsToSetup": [
          {"controlToSetup": 1, "checkDirection": 1, "description": "FORWARD",
           "picture": {"asset": "textures/stick.png"}},
          {"controlToSetup": 101, "description": "Button B"},
          {"controlToSetup": 2, "checkDirection": 0, "description": "Scroll"}]}}]}]})"));
    ASSERT_TRUE(ZelkorInput::InitializeJoystickSetup());
    EXPECT_FALSE(ZelkorInput::InitializeJoystickSetup()) << "one screen at a time";
    JoystickSetup* s = Screen();
    ASSERT_TRUE(s);
    // Control 1 with a direction check becomes type 2, 101 becomes type 1 with number 1, as
    // buttons are offset by 100, and 2 without a direction check becomes type 0.
    EXPECT_EQ(s->typeOfControl, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(s->controlNumToSetup, (std::vector<int32_t>{1, 1, 2}));
    EXPECT_EQ(s->textures[0]->Name(), "textures/stick.png");
    // Entries without their own picture get one by type: the key picture for a button, the stick
    // picture for an axis.
    EXPECT_EQ(s->textures[1], s->pressKeyTex);
    EXPECT_EQ(s->textures[2], s->moveJoysctickTex);
    EXPECT_FALSE(CanvasShown());
    EXPECT_EQ(CheckAlpha(), 0.0f);

    s->StartSetup();
    EXPECT_TRUE(CanvasShown());
    EXPECT_EQ(s->desc->text, "FORWARD");
    EXPECT_EQ(s->picture->texture, s->textures[0]);
    rt().RunFrames(3);
    EXPECT_TRUE(s->scanning) << "nothing moved: it keeps trying";

    input->SetAxis("Axis2", -0.9f);  // forward
    rt().RunFrames(1);
    EXPECT_FALSE(s->scanning);
    EXPECT_EQ(CheckAlpha(), 1.0f);
    EXPECT_EQ(s->currentControl, 0);
    input->SetAxis("Axis2", 0.0f);
    input->SetKey("joystick button 6", true);  // held early: ignored while the mark shows
    rt().RunFrames(3);                         // 0.75 s
    EXPECT_EQ(CheckAlpha(), 1.0f);
    // Slot 1 still holds its default of 1, so key 6 was not captured.
    EXPECT_EQ(ZelkorInput::State().joystickButtons[1], 1);
    // Key 6 has to be up before the mark goes, or the scan for Button B would take it at once.
    input->SetKey("joystick button 6", false);
    rt().RunFrames(1);  // 1 s after the capture
    EXPECT_EQ(s->currentControl, 1);
    EXPECT_EQ(CheckAlpha(), 0.0f);
    EXPECT_EQ(s->desc->text, "Button B");

    input->SetKey("joystick button 8", true);
    rt().RunFrames(1);
    EXPECT_EQ(ZelkorInput::State().joystickButtons[1], 8);
    input->SetKey("joystick button 8", false);
    rt().RunFrames(4);
    EXPECT_EQ(s->desc->text, "Scroll");
    input->SetAxis("Axis9", 0.7f);
    rt().RunFrames(1);
    EXPECT_EQ(ZelkorInput::State().joystickAxis[2], 9);
    // Each capture was saved at once.
    EXPECT_EQ(rt().Settings().GetString("ZLK_joystickPrefs_"),
              ZelkorInput::FormatPrefs(ZelkorInput::State()));
    rt().RunFrames(4);
    EXPECT_FALSE(rt().FindObject("JoystickSetup")) << "the screen closes after the last entry";
    EXPECT_FALSE(Screen());
    EXPECT_TRUE(ZelkorInput::InitializeJoystickSetup()) << "a fresh screen next time";
}

TEST_F(JoystickSetupTest, ScriptedSetupQueuesTheSampleControls) {
    auto& o = rt().CreateObject("Player");
    auto& demo = o.AddComponent<vr::JoystickSetupDemo>();
    demo.SetupJoystickScripted();
    JoystickSetup* s = Screen();
    ASSERT_TRUE(s);
    // The scripted call also starts the screen, so no StartSetup is needed here.
    EXPECT_TRUE(s->scanning);
    EXPECT_EQ(s->title->text, "Setup joystick input");
    EXPECT_EQ(s->typeOfControl, (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(s->controlNumToSetup, (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(s->controlDescription[0], "FORWARD\nChoose joystick axis to move forward");
    EXPECT_EQ(s->controlDescription[1], "RIGHT\nChose joystick axis to move right");
    EXPECT_EQ(s->controlDescription[2], "Chose button for fire");
    EXPECT_EQ(s->textures[2], s->pressKeyTex);
    demo.SetupJoystickScripted();  // a live screen is left alone
    // A second round of queueing would have made six.
    EXPECT_EQ(s->typeOfControl.size(), 3u);
}

TEST_F(JoystickSetupTest, WithoutParametersOrResourceNothingBreaks) {
    // A disabled parameters component queues nothing.
    auto& p = rt().CreateObject("Params").AddComponent<vr::JoystickSetupParameters>();
    // One entry is present, so the empty queue below is down to the disabled component.
    p.controlsToSetup.push_back({});
    p.SetEnabled(false);
    ASSERT_TRUE(ZelkorInput::InitializeJoystickSetup());
    EXPECT_TRUE(Screen()->typeOfControl.empty());
    // Starting an empty queue closes the screen instead of scanning nothing.
    Screen()->StartSetup();
    EXPECT_FALSE(Screen()->scanning);
    // The screen object is still readable right after StartSetup; it is gone after the next frame.
    rt().RunFrames(1);
    EXPECT_FALSE(Screen());

    std::filesystem::remove(root_ / "assets/resources/ZelkorResources/JoystickSetup.json");
    // The earlier screen is closed by now, so false means the resource failed, not that a screen
    // is already live.
    EXPECT_FALSE(ZelkorInput::InitializeJoystickSetup());
    EXPECT_TRUE(log_->Contains("gives no JoystickSetup"));
}

TEST_F(JoystickSetupTest, BadParametersFieldIsOneClearLoadError) {
    EXPECT_FALSE(LoadScene(R"({"objects": [{"id": 1, "name": "Params", "components": [
        {"type": "JoystickSetupParameters", "fields": {"controlsToSetup": [
          {"controlToSetup": 55}]}}]}]})"));
    EXPECT_TRUE(log_->Contains("controlToSetup: 55 is no control"));
    // The failed load leaves no object behind.
    EXPECT_FALSE(rt().FindObject("Params"));
}

}  // namespace
