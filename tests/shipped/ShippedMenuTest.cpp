#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "engine/canvas/Button.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Selectable.h"
#include "engine/canvas/StandaloneInputModule.h"
#include "engine/core/Screen.h"
#include "engine/core/SettingsStore.h"
#include "platform/UrlHandler.h"
#include "tests/shipped/ShippedFixture.h"
#include "ui/UiSettings.h"
#include "ui/ZKUIBase.h"
#include "ui/ZKUISettings.h"
#include "vr/JoystickSetup.h"
#include "vr/VRInputModule.h"
#include "vr/VRSetupGUI.h"
#include "vr/ZelkorInput.h"

namespace {

using engine::SceneObject;

// The menu overlay as a person at the phone meets it in the ride: opened by a tap on its
// button, every control reacting to a tap where it is drawn, closed by its cross.
class ShippedMenu : public ShippedFixture {
  protected:
    void SetUp() override {
        ShippedFixture::SetUp();
        // The fixture's small 640 x 360 screen: the overlay, laid out for 1280 x 720, must
        // still show every control whole and take taps where they are drawn.
        rt().ClassState<ui::UiSettings>().registerUrl = "https://example.test/register";
        rt().ClassState<ui::UiSettings>().supportAddress = "help@example.test";
        rt().Get<platform::UrlHandler>().SetLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return engine::Status::Success();
        });
    }

    // Taps a point of an active control's rectangle (fractions from its bottom-left corner).
    void TapOn(const std::string& name, float fx = 0.5f, float fy = 0.5f) {
        SceneObject* o = rt().FindObject(name);
        ASSERT_NE(o, nullptr) << name << " is not shown";
        auto* rect = dynamic_cast<engine::RectTransform*>(&o->GetTransform());
        ASSERT_NE(rect, nullptr);
        const auto corners = rect->GetWorldCorners();
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const auto& c : corners) {
            lo = glm::min(lo, glm::vec2(c));
            hi = glm::max(hi, glm::vec2(c));
        }
        const glm::vec2 at = lo + (hi - lo) * glm::vec2(fx, fy);
        const auto& screen = rt().GetScreen();
        ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x <= screen.width && at.y <= screen.height)
            << name << " is drawn off the screen";
        input->Tap(rt().GetTime().frameCount + 1, at);
        rt().RunFrames(3);
    }
    void TapOpenButton() {
        const float w = static_cast<float>(rt().GetScreen().width);
        // The overlay's button sits at the foot of the centre line (input counts from below).
        input->Tap(rt().GetTime().frameCount + 1, {w * 0.5f, w * 0.04f});
        rt().RunFrames(30);
    }
    std::vector<std::string> opened;
};

TEST_F(ShippedMenu, EveryControlReactsToATapWhereItIsDrawnAndTheCrossCloses) {
    ASSERT_TRUE(Enter(BuildIndexOf("party")));
    ui::ZKUIBase* menu = ui::ZKUIBase::Instance();
    ASSERT_NE(menu, nullptr);
    SceneObject* root = menu->MenuRoot.Get();
    ASSERT_NE(root, nullptr);
    auto* events = rt().FindObjectOfType<engine::EventSystem>();
    ASSERT_NE(events, nullptr);
    auto* gaze = events->Owner().GetComponent<vr::VRInputModule>();
    auto* touch = events->Owner().GetComponent<engine::StandaloneInputModule>();
    ASSERT_TRUE(gaze && touch);

    // Every button of the overlay counts its clicks.
    std::map<std::string, int> clicks;
    std::set<std::string> seenShown;
    for (auto* b : rt().FindObjectsOfType<engine::Button>(true))
        if (b->GetTransform().IsChildOf(menu->GetTransform()))
            b->onClick.AddListener(
                [&clicks, b](const engine::CallArg&) { ++clicks[b->Owner().Name()]; });
    auto noteShown = [&] {
        for (auto* b : rt().FindObjectsOfType<engine::Button>(false))
            if (b->GetTransform().IsChildOf(menu->GetTransform()))
                seenShown.insert(b->Owner().Name());
    };

    TapOpenButton();
    ASSERT_TRUE(root->ActiveSelf()) << "the overlay opens on a tap on its button";
    EXPECT_TRUE(touch->Enabled()) << "touch input while the overlay is open";
    EXPECT_FALSE(gaze->Enabled());
    auto* settings = rt().FindObjectOfType<ui::ZKUISettings>();
    ASSERT_NE(settings, nullptr);
    const int mode = settings->currentDisplayMode;

    SceneObject* settingsPanel = menu->SettingsPanel.Get();
    SceneObject* accountPanel = menu->AccountPanel.Get();
    struct Step {
        const char* control;
        std::function<bool()> done;
        float fx = 0.5f, fy = 0.5f;
    };
    auto shown = [this](const char* name) { return rt().FindObject(name) != nullptr; };
    const std::vector<Step> steps = {
        {"AccountTab", [&] { return accountPanel->ActiveSelf() && !settingsPanel->ActiveSelf(); }},
        {"SettingsTab", [&] { return settingsPanel->ActiveSelf() && !accountPanel->ActiveSelf(); }},
        {"LensButton", [&] { return settings->currentDisplayMode != mode; }},
        {"AccountTab", [&] { return accountPanel->ActiveSelf(); }},
        {"RegisterLink",
         [&] { return !opened.empty() && opened.back() == "https://example.test/register"; }},
        {"SupportLink", [&] { return !opened.empty() && opened.back().rfind("mailto:", 0) == 0; }},
        {"LoginButton", [&] { return shown("LoginPanelStart"); }},
        // Nothing typed: the panel says so instead of signing in.
        {"SendButton", [&] { return shown("LoginInputError"); }},
        // The dimmed surround of the sign-in panel closes it.
        {"LoginBackground", [&] { return !shown("LoginPanelStart"); }, 0.03f, 0.05f},
        {"BackButton", [&] { return !root->ActiveSelf(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.control);
        noteShown();
        clicks.clear();
        TapOn(step.control, step.fx, step.fy);
        rt().RunFrames(25);
        EXPECT_EQ(clicks[step.control], 1);
        EXPECT_EQ(clicks.size(), 1u) << "a tap reached another control too";
        EXPECT_TRUE(step.done());
    }
    EXPECT_FALSE(touch->Enabled()) << "gaze again once the overlay is closed";
    EXPECT_TRUE(gaze->Enabled());

    TapOpenButton();
    ASSERT_TRUE(root->ActiveSelf());
    noteShown();
    clicks.clear();
    TapOn("CloseButton");
    rt().RunFrames(25);
    EXPECT_EQ(clicks["CloseButton"], 1);
    EXPECT_FALSE(root->ActiveSelf()) << "the cross closes the overlay";
    EXPECT_FALSE(touch->Enabled());
    EXPECT_TRUE(gaze->Enabled());

    // Every control the overlay showed was among those tapped.
    std::set<std::string> tapped{"CloseButton"};
    for (const Step& s : steps) tapped.insert(s.control);
    for (const std::string& name : seenShown)
        EXPECT_TRUE(tapped.count(name)) << name << " was shown but never tapped";
}

// Where the phone goes into the viewer, the setup overlay's button sits apart from the menu's;
// its panel takes touches, and from it a game controller's owner reaches the joystick setup.
TEST_F(ShippedMenu, TheSetupPanelOpensBesideTheMenuButtonAndLeadsToTheJoystickSetup) {
    ASSERT_TRUE(Enter(BuildIndexOf("logo")));
    auto* setup = rt().FindObjectOfType<vr::VRSetupGUI>();
    ASSERT_NE(setup, nullptr);
    ASSERT_NE(ui::ZKUIBase::Instance(), nullptr);
    const float w = static_cast<float>(rt().GetScreen().width);
    const float h = static_cast<float>(rt().GetScreen().height);
    const engine::GuiRect mine = setup->ButtonRect(w, h);
    const engine::GuiRect menu = ui::ZKUIBase::ButtonRect(w, h);
    EXPECT_TRUE(mine.xMax() <= menu.xMin() || mine.xMin() >= menu.xMax())
        << "the setup button overlaps the menu button";
    EXPECT_GE(mine.xMin(), 0.0f);

    // Its centre, counted from the bottom-left for input.
    input->Tap(rt().GetTime().frameCount + 1,
               {mine.x + mine.width / 2, h - (mine.y + mine.height / 2)});
    rt().RunFrames(3);
    ASSERT_TRUE(setup->setupGO->ActiveSelf()) << "the setup panel opens on a tap on its button";
    EXPECT_FALSE(ui::ZKUIBase::Instance()->IsOpen()) << "the tap reached the menu button too";

    TapOn("ViewerTab");
    ASSERT_TRUE(setup->VRDevicePanel->ActiveSelf());
    // The two buttons drawn over the screen stay clear of the panel's controls.
    for (auto* control : rt().FindObjectsOfType<engine::Selectable>())
        for (const engine::GuiRect& button : {mine, menu}) {
            auto* rect = dynamic_cast<engine::RectTransform*>(&control->GetTransform());
            ASSERT_NE(rect, nullptr);
            glm::vec2 lo(1e9f), hi(-1e9f);
            for (const auto& c : rect->GetWorldCorners()) {
                lo = glm::min(lo, glm::vec2(c.x, h - c.y));
                hi = glm::max(hi, glm::vec2(c.x, h - c.y));
            }
            EXPECT_TRUE(hi.x <= button.xMin() || lo.x >= button.xMax() || hi.y <= button.yMin() ||
                        lo.y >= button.yMax())
                << control->Owner().Name() << " lies under a button drawn over the screen";
        }
    TapOn("CardBoard");
    EXPECT_EQ(vr::ZelkorController::State().distanceBetweenLens, 56.0f);

    TapOn("JoystickButton");
    vr::JoystickSetup* screen = vr::ZelkorInput::State().joystickSetupGO.Get();
    ASSERT_NE(screen, nullptr) << "the joystick setup screen";
    EXPECT_TRUE(screen->scanning);
    EXPECT_EQ(screen->controlDescription.size(), 3u) << "the scene's controls are queued";
    // Without a controller to hand the rider can leave it, and start it again.
    TapOn("CancelButton");
    EXPECT_EQ(vr::ZelkorInput::State().joystickSetupGO.Get(), nullptr) << "cancelled";
    TapOn("JoystickButton");
    screen = vr::ZelkorInput::State().joystickSetupGO.Get();
    ASSERT_NE(screen, nullptr) << "a fresh joystick setup screen";
    EXPECT_TRUE(screen->scanning);

    // A controller named like a real one; its owner captures the three controls while the
    // logo scene gives way to the ride: stick 3 forward (read backwards), stick 4 right, and
    // button 5 for fire.
    input->SetJoystickNames({"Pad"});
    rt().RunFrames(4 * 32);  // picking the controller up; the scene changes at 7 s
    struct Capture {
        const char* axis;
        float value;
        const char* key;
    };
    for (const Capture c : {Capture{"Axis3", -1.0f, ""}, Capture{"Axis4", 1.0f, ""},
                            Capture{"", 0.0f, "joystick button 5"}}) {
        SCOPED_TRACE(c.axis[0] ? c.axis : c.key);
        if (c.axis[0]) input->SetAxis(c.axis, c.value);
        if (c.key[0]) input->SetKey(c.key, true);
        rt().RunFrames(4);
        if (c.axis[0]) input->SetAxis(c.axis, 0.0f);
        if (c.key[0]) input->SetKey(c.key, false);
        rt().RunFrames(3 * 32);  // the check mark's second, and past the scene change
    }
    EXPECT_EQ(rt().Scenes().ActiveSceneName(), "party") << "the logo scene moved on meanwhile";
    EXPECT_EQ(vr::ZelkorInput::State().joystickSetupGO.Get(), nullptr) << "the screen closed";
    EXPECT_EQ(vr::ZelkorInput::State().joystickAxis[1], 3);
    EXPECT_EQ(vr::ZelkorInput::State().joystickAxisDir[1], -1.0f);
    EXPECT_EQ(vr::ZelkorInput::State().joystickAxis[0], 4);
    EXPECT_EQ(vr::ZelkorInput::State().joystickButtons[0], 5);
    EXPECT_NE(rt().Settings().GetString("ZLK_joystickPrefs_Pad", ""), "") << "the mapping is kept";

    // The mapped fire button now presses as button A does.
    input->SetKey("joystick button 5", true);
    rt().RunFrames(1);
    EXPECT_TRUE(vr::ZelkorInput::GetJoystickButton(vr::ZelkorInput::Button::A));
    input->SetKey("joystick button 5", false);
    input->SetAxis("Axis3", -1.0f);
    rt().RunFrames(1);
    EXPECT_NEAR(vr::ZelkorInput::GetJoystickAxis(vr::ZelkorInput::Axis::Vertical1), 1.0f, 0.01f)
        << "the stick pushed forward reads forward";
}

}  // namespace
