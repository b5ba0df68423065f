#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/canvas/UiImage.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "tests/ui/UiFixture.h"
#include "ui/LoadingCircle.h"
#include "ui/ZKUIBase.h"
#include "ui/ZKUIUserPanel.h"
#include "ui/ZelkorStartSceneUI.h"

namespace ui::test {
namespace {

class StartSceneTest : public UiFixture {
  protected:
    // The shipped start scene, followed by an empty one.
    void UseRealStartScene() {
        WriteAsset("scenes/real_start.json", ProjectAsset("scenes/start.json"));
        for (const char* t : {"setup_button.png", "line.png", "loading_circle.png"})
            CopyAsset(std::string("textures/ui/") + t);
        CopyAsset("resources/Localization/English.txt");
        rt().Scenes().SetBuildList(
            {{"Start", "scenes/real_start.json"}, {"Next", "scenes/next.json"}});
        progress_.clear();
        service::ZelkorAPI::InitializationProgressEvent().Subscribe(
            [this](service::ZelkorAPI&, const service::InitializationProgressEventArgs& e) {
                progress_.push_back(e.Progress);
            });
        ASSERT_TRUE(rt().Scenes().LoadSceneNow(0));
    }
    std::vector<float> progress_;
};

TEST_F(StartSceneTest, ProgressBarFollowsReportsUntilOne) {
    service::ZelkorAPI& api = StartClient(false);
    auto& bar = rt().CreateObject("Bar").AddComponent<engine::UiImage>();
    auto& screen = rt().CreateObject("Screen").AddComponent<ZelkorStartSceneUI>();
    screen.ProgressbarForeground = &bar;
    rt().Step();
    ASSERT_TRUE(screen.Listening());
    auto& progress = service::ZelkorAPI::InitializationProgressEvent();
    progress.Raise(api, {0.7f});
    EXPECT_FLOAT_EQ(bar.FillAmount(), 0.7f);
    EXPECT_TRUE(screen.Listening());
    progress.Raise(api, {1.0f - 1e-7f});  // equal to 1 within a millionth
    EXPECT_FALSE(screen.Listening());
    progress.Raise(api, {0.2f});
    EXPECT_FLOAT_EQ(bar.FillAmount(), 1.0f - 1e-7f);
}

TEST_F(StartSceneTest, LoadingCircleSpinsAndBreathes) {
    EXPECT_FLOAT_EQ(LoadingCircle::FillAt(0.0), 0.5f);
    EXPECT_FLOAT_EQ(LoadingCircle::FillAt(std::numbers::pi / 2), 1.0f);
    auto& o = rt().CreateObject("Circle");
    auto& image = o.AddComponent<engine::UiImage>();
    auto& circle = o.AddComponent<LoadingCircle>();
    circle.CircleImage = &image;
    rt().RunFrames(4);  // 0.5 s at the fixture's step
    const double t = rt().GetTime().time;
    EXPECT_FLOAT_EQ(image.FillAmount(), LoadingCircle::FillAt(t));
    // -200 degrees per second about the forward axis: 0.5 s gives -100 degrees.
    const engine::Vec3 up = o.GetTransform().Up();
    EXPECT_NEAR(std::atan2(-up.x, up.y) * 180.0 / std::numbers::pi, -100.0, 0.5);
}

TEST_F(StartSceneTest, TheShippedSceneRunsTheAdvertAndMovesOn) {
    UseRealStartScene();
    ASSERT_TRUE(service::ZelkorAPI::Instance());
    ASSERT_TRUE(StepUntil([this] { return rt().Scenes().ActiveSceneBuildIndex() == 1; }));
    ASSERT_GE(progress_.size(), 4u);
    const std::vector<float> first(progress_.begin(), progress_.begin() + 4);
    EXPECT_EQ(first, (std::vector<float>{0.1f, 0.3f, 0.7f, 1.0f}));
    EXPECT_TRUE(log_->Contains("Loading Ad: Interstitial_Android"));
    EXPECT_TRUE(log_->Contains("Showing Ad: Interstitial_Android"));
    EXPECT_TRUE(Ads().TestMode());
    // The overlay and the service client survive into the next scene.
    ASSERT_TRUE(ZKUIBase::Instance());
    EXPECT_FALSE(ZKUIBase::Instance()->IsOpen());
    EXPECT_TRUE(service::ZelkorAPI::Instance());
    EXPECT_FALSE(log_->Contains("AnimationFrames is"));
}

TEST_F(StartSceneTest, AdvertFailuresJumpToOne) {
    struct Case {
        const char* name;
        void (*setup)(platform::AdvertService::Settings&);
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"load fails", [](auto& s) { s.failLoad = true; }, {0.1f, 0.3f, 1.0f}},
        {"initialisation fails", [](auto& s) { s.failInitialize = true; }, {0.1f, 1.0f}},
        {"show fails", [](auto& s) { s.failShow = true; }, {0.1f, 0.3f, 0.7f, 1.0f}},
    };
    for (const Case& c : cases) {
        Restart();
        c.setup(Ads().GetSettings());
        UseRealStartScene();
        ASSERT_TRUE(StepUntil([this] { return rt().Scenes().ActiveSceneBuildIndex() == 1; }))
            << c.name;
        ASSERT_GE(progress_.size(), c.expected.size()) << c.name;
        EXPECT_EQ(std::vector<float>(progress_.begin(),
                                     progress_.begin() + static_cast<long>(c.expected.size())),
                  c.expected)
            << c.name;
        // Well before the 30 s limit.
        EXPECT_LT(rt().GetTime().time, 10.0) << c.name;
    }
}

TEST_F(StartSceneTest, AnUnsupportedServiceLeavesTheWaitToItsLimit) {
    Ads().GetSettings().supported = false;
    UseRealStartScene();
    ASSERT_TRUE(StepUntil([this] { return rt().Scenes().ActiveSceneBuildIndex() == 1; }, 400));
    EXPECT_EQ(progress_.front(), 0.1f);
    EXPECT_GT(rt().GetTime().time, 30.0);
    EXPECT_FALSE(Ads().IsInitialized());
}

// The overlay of the shipped scene is operated with the mouse: the open button of the
// immediate GUI, then the account tab of the canvas.
TEST_F(StartSceneTest, TheOverlayOpensAndSwitchesTabsWithTheMouse) {
    auto input = std::make_shared<engine::ScriptedInput>();
    rt().Get<engine::Input>().SetSource(input);
    // No start-up advert: a showing advert covers the screen and takes the taps itself.
    Ads().GetSettings().supported = false;
    UseRealStartScene();
    rt().Step();
    ZKUIBase& base = *ZKUIBase::Instance();
    const float w = static_cast<float>(rt().GetScreen().width);
    const float h = static_cast<float>(rt().GetScreen().height);
    // Input has its origin at the bottom left; the open button sits at the foot of the screen.
    auto click = [&](glm::vec2 bottomLeft) {
        input->SetMousePosition(bottomLeft);
        input->SetMouseButton(0, true);
        rt().Step();
        input->SetMouseButton(0, false);
        rt().Step();
    };
    ASSERT_FALSE(ZKUIUserPanel::Instance()->BackButton->ActiveSelf());
    click({w * 0.5f, w * 0.04f});
    EXPECT_TRUE(base.IsOpen());
    EXPECT_TRUE(ZKUIUserPanel::Instance()->BackButton->ActiveSelf());  // the panel was started
    rt().RunFrames(20);
    EXPECT_FALSE(base.AccountPanel->ActiveSelf());
    // The account tab: 150 px right of the centre, 110 px below the top of the 600 px panel.
    click({w * 0.5f + 150.0f, h * 0.5f + 300.0f - 110.0f});
    EXPECT_TRUE(base.AccountPanel->ActiveSelf());
    EXPECT_FALSE(base.SettingsPanel->ActiveSelf());
}

}  // namespace
}  // namespace ui::test
