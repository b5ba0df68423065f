/*
 * Drives the menu overlay through its open and close animation, its immediate GUI, its tabs and
 * its lens settings, mostly by calling the handlers directly and then counting frames. SetUp
 * creates one overlay for each test, and the tests reach it through the static instance or by path
 * from its root. The closed overlay draws a line and an open button; opening replaces them with
 * the canvas panel and turns the canvas controller on. The lens distance is held in shared
 * controller state, so the tests set it before asking the settings panel to refresh.
 */
#include <gtest/gtest.h>

#include "engine/canvas/Button.h"
#include "engine/canvas/Text.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Screen.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Template.h"
#include "engine/imgui/Gui.h"
#include "tests/ui/UiFixture.h"
#include "ui/ZKUIApiGrab.h"
#include "ui/ZKUIBase.h"
#include "ui/ZKUISettings.h"
#include "vr/ZelkorController.h"

namespace ui::test {
namespace {

// The overlay starts closed. The helpers dereference without a check, so a path given to Under
// must exist.
class MenuOverlayTest : public UiFixture {
  protected:
    ZKUIBase& Base() { return *ZKUIBase::Instance(); }
    // Finds inactive objects too, under the overlay.
    engine::SceneObject& Under(const std::string& path) { return *root_->Find(path); }
    // A fatal failure here keeps the test body from running, so tests can use root_ and the
    // instance without checking them.
    void SetUp() override {
        UiFixture::SetUp();
        root_ = Overlay();
        ASSERT_TRUE(root_);
        ASSERT_TRUE(ZKUIBase::Instance());
    }
    engine::SceneObject* root_ = nullptr;
};

TEST_F(MenuOverlayTest, AnimationStepsDimFirstThenFadeAndShrinkThePanel) {
    ZKUIBase& base = Base();
    ASSERT_EQ(base.AnimationFrames, 20);
    engine::UiImage& backdrop = *base.mainUIgo.Get();
    engine::CanvasGroup& panel = *base.alphaPanel.Get();
    // The animation has 20 steps, 0 to 19. The backdrop darkens evenly over all of them, reaching
    // 0.75 at step 19, while the panel stays invisible and enlarged to 1.3 up to and including
    // step 10.
    for (int k = 0; k <= 10; ++k) {
        base.ApplyAnimationStep(k);
        EXPECT_EQ(panel.alpha, 0.0f) << k;
        EXPECT_FLOAT_EQ(panel.GetTransform().LocalScale().x, 1.3f) << k;
        EXPECT_FLOAT_EQ(backdrop.color.a, 0.75f * k / 19.0f) << k;
    }
    base.ApplyAnimationStep(15);
    // From step 10 the panel fades in over the 9 remaining steps, so step 15 gives (15 - 10) / 9.
    EXPECT_FLOAT_EQ(panel.alpha, 5.0f / 9.0f);
    base.ApplyAnimationStep(19);
    EXPECT_FLOAT_EQ(panel.alpha, 1.0f);
    EXPECT_FLOAT_EQ(panel.GetTransform().LocalScale().y, 1.0f);
    EXPECT_FLOAT_EQ(backdrop.color.a, 0.75f);
    EXPECT_EQ(glm::vec3(backdrop.color), glm::vec3(0.0f));
}

TEST_F(MenuOverlayTest, OpeningAndClosingSwitchTheCanvasControllerBetweenTouchAndGaze) {
    auto& controller = rt().CreateObject("Rig").AddComponent<FakeCanvasController>();
    ZKUIBase& base = Base();
    base.OnCloseUpwardButtonclick();
    EXPECT_TRUE(base.IsOpen());
    EXPECT_EQ(controller.inits, 1);
    // The controller is switched on as soon as opening begins, but switched off only when the
    // closing animation has finished.
    EXPECT_EQ(controller.states, std::vector<bool>{true});
    rt().RunFrames(20);
    EXPECT_FLOAT_EQ(base.alphaPanel->alpha, 1.0f);

    base.CloseUIPanel();
    rt().RunFrames(19);
    EXPECT_TRUE(base.IsOpen());  // the last step still shows
    EXPECT_EQ(controller.states.size(), 1u);
    // The twentieth frame ends the closing animation: only now is the overlay closed and the
    // controller told.
    rt().RunFrames(1);
    EXPECT_FALSE(base.IsOpen());
    EXPECT_EQ(controller.states, (std::vector<bool>{true, false}));
    EXPECT_EQ(base.alphaPanel->alpha, 0.0f);
    EXPECT_EQ(controller.inits, 1);
}

TEST_F(MenuOverlayTest, WithoutAControllerItStillOpensAndCloses) {
    ZKUIBase& base = Base();
    base.OnCloseUpwardButtonclick();
    rt().RunFrames(20);
    EXPECT_TRUE(base.IsOpen());
    // The same handler toggles: it opens a closed overlay and closes an open one.
    base.OnCloseUpwardButtonclick();
    rt().RunFrames(20);
    EXPECT_FALSE(base.IsOpen());
}

TEST_F(MenuOverlayTest, LineAndOpenButtonAreDrawnOnlyWhileClosed) {
    rt().Step();
    const auto& gui = rt().Get<engine::Gui>();
    ASSERT_EQ(gui.Commands().size(), 2u);
    const engine::GuiRect line = gui.Commands()[0].rect;
    const float w = static_cast<float>(rt().GetScreen().width);
    const float h = static_cast<float>(rt().GetScreen().height);
    // The line is 2 px wide and centred, and its margins depend on the width alone. On a 1000 by
    // 600 screen it runs from y = 10 to 510, leaving a 10 px gap above the button's square, which
    // starts at 520.
    EXPECT_EQ(line, engine::GuiRect(w * 0.5f - 1, w * 0.01f, 2, h - w * 0.01f - w * 0.09f));
    // The open button's picture sits in its square at the foot of the line.
    const engine::GuiRect button = gui.Commands()[1].rect;
    const engine::GuiRect square(w * 0.5f - w * 0.04f, h - w * 0.08f, w * 0.08f, w * 0.08f);
    // The picture is only required to lie inside the square, so it may be smaller than the square
    // in either direction.
    EXPECT_GE(button.xMin(), square.xMin());
    EXPECT_LE(button.xMax(), square.xMax());
    EXPECT_GE(button.yMin(), square.yMin());
    EXPECT_LE(button.yMax(), square.yMax());
    EXPECT_EQ(gui.Commands()[1].texture, Base().SetupTex);
    Base().OnCloseUpwardButtonclick();
    rt().Step();
    EXPECT_TRUE(rt().Get<engine::Gui>().Commands().empty());
}

TEST_F(MenuOverlayTest, TabsVersionAndOnePerRun) {
    ZKUIBase& base = Base();
    const auto& app = rt().App();
    EXPECT_EQ(base.AppVersionText->text, app.ProductName() + "v" + app.Version());
    base.OnAccountToggleClick();
    EXPECT_TRUE(base.AccountPanel->ActiveSelf());
    EXPECT_FALSE(base.SettingsPanel->ActiveSelf());
    base.OnSettinsToggleClick();
    EXPECT_TRUE(base.SettingsPanel->ActiveSelf());
    EXPECT_FALSE(base.AccountPanel->ActiveSelf());
    EXPECT_TRUE(root_->SurvivesLoads());

    // A second overlay gives up its own component.
    engine::SceneObject* second = Overlay();
    rt().Step();
    EXPECT_EQ(ZKUIBase::Instance(), &base);
    // Only the component goes; the second object itself is still there to be asked for it.
    EXPECT_FALSE(second->GetComponent<ZKUIBase>());
}

TEST_F(MenuOverlayTest, TooFewAnimationFramesAreReportedAtLoad) {
    // SetUp has already made an overlay, and a later one gives way to it, so a fresh start is
    // needed for the menu loaded here to become the instance.
    Restart();
    auto doc = nlohmann::json::parse(
        R"({"objects": [{"id": 1, "name": "Menu", "components": [
            {"type": "ZKUIBase", "fields": {"AnimationFrames": 5}}]}]})");
    ASSERT_TRUE(engine::SceneLoader::Instantiate(rt(), doc, "menu.json"));
    EXPECT_TRUE(log_->Contains("ZKUIBase on 'Menu': AnimationFrames is 5, it must be at least 12"));
    // The load still succeeds: the value 5 is reported, and the overlay works with the minimum of
    // 12 instead.
    EXPECT_EQ(ZKUIBase::Instance()->Frames(), 12);
}

TEST_F(MenuOverlayTest, LensPresetsCycleAndAreStored) {
    auto& settings = *Under("MenuRoot/Panel/SettingsPanel").GetComponent<ZKUISettings>();
    ASSERT_EQ(settings.displayModes.size(), 4u);
    const float expected[] = {0, 55, 56, 60};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(settings.displayModes[i].distanceBetweenLens, expected[i]);

    // The button on the panel calls the operation through its binding.
    vr::ZelkorController::State().distanceBetweenLens = 56.9f;
    settings.RefreshButtons();
    EXPECT_EQ(settings.currentDisplayMode, 2);
    EXPECT_TRUE(settings.displayModes[2].button->ActiveSelf());
    EXPECT_FALSE(settings.displayModes[1].button->ActiveSelf());
    auto* next = Under("MenuRoot/Panel/SettingsPanel/LensButton").GetComponent<engine::Button>();
    ASSERT_TRUE(next);
    Base().OnCloseUpwardButtonclick();  // buttons work while the overlay is open
    // Opening the overlay must leave the selection alone, as the shared distance has not changed.
    EXPECT_EQ(settings.currentDisplayMode, 2);
    next->Press();
    EXPECT_EQ(settings.currentDisplayMode, 3);
    EXPECT_EQ(vr::ZelkorController::State().distanceBetweenLens, 60.0f);
    next->Press();  // wraps to the first
    EXPECT_EQ(settings.currentDisplayMode, 0);
    EXPECT_EQ(vr::ZelkorController::State().distanceBetweenLens, 0.0f);
    // Zero is a real preset, so the fallback of -1 tells a stored zero from a value that was never
    // written.
    EXPECT_EQ(rt().Settings().GetFloat("ZLK_lensDistance", -1.0f), 0.0f);
    EXPECT_TRUE(settings.displayModes[0].button->ActiveSelf());
    EXPECT_FALSE(settings.displayModes[3].button->ActiveSelf());
}

TEST_F(MenuOverlayTest, LensDistancesMatchByTheirWholeMillimetres) {
    auto& o = rt().CreateObject("Settings");
    auto& a = rt().CreateObject("A");
    auto& b = rt().CreateObject("B");
    auto& settings = o.AddComponent<ZKUISettings>();
    // Both presets and the current 62.7 come down to 62, so both buttons show. Rounding to the
    // nearest would turn 62.7 and 62.9 into 63 and leave the first preset out.
    settings.displayModes = {{"62", &a, 62.0f}, {"62 too", &b, 62.9f}};
    vr::ZelkorController::State().distanceBetweenLens = 62.7f;
    settings.RefreshButtons();
    EXPECT_TRUE(a.ActiveSelf());
    EXPECT_TRUE(b.ActiveSelf());
    EXPECT_EQ(settings.currentDisplayMode, 1);  // the last match is current
    // 61.99 counts as 61 and matches neither preset, however close it is to 62.
    vr::ZelkorController::State().distanceBetweenLens = 61.99f;
    settings.RefreshButtons();
    EXPECT_FALSE(a.ActiveSelf());

    // With an empty list there is no next index to wrap to, so the request is logged instead.
    settings.displayModes.clear();
    settings.NextDisplayMode();
    EXPECT_TRUE(log_->Contains("no display modes"));
}

TEST_F(MenuOverlayTest, TheUserNameLabelFillsWhenShown) {
    service::ZelkorAPI& api = StartClient(false);
    api.SetUserName("Ann Lee");
    engine::SceneObject& account = Under("MenuRoot/Panel/AccountPanel");
    auto* label = account.Find("UserName")->GetComponent<engine::Text>();
    // Choosing the tab marks the account panel active, but its components are enabled only when
    // its parents are active too. The label therefore takes the name at the moment the overlay
    // opens.
    Base().OnAccountToggleClick();
    EXPECT_EQ(label->text, "");  // MenuRoot is still closed: nothing is enabled yet
    Base().OnCloseUpwardButtonclick();
    EXPECT_EQ(label->text, "Ann Lee");
}

}  // namespace
}  // namespace ui::test
