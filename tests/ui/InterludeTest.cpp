/*
 * Plays the advert interlude on simulated frames and checks when it hands control back to the
 * ride. Enter registers an empty ride and the shipped interlude, optionally initialises the advert
 * service, loads the interlude directly and notes the time in start_, from which the later checks
 * measure. Enter never loads the ride, so an active index of 0 afterwards shows that the interlude
 * made the change itself. The overlay is hidden while the loader runs and must be active again
 * after each return.
 */
#include <gtest/gtest.h>

#include "engine/canvas/UiImage.h"
#include "engine/core/SceneManager.h"
#include "engine/imgui/Gui.h"
#include "tests/ui/UiFixture.h"
#include "ui/AdsLevelUI.h"
#include "ui/AdvertScreen.h"
#include "ui/ZKUIBase.h"

namespace ui::test {
namespace {

// The ride (index 0) and the shipped interlude (index 1), with the overlay alive.
class InterludeTest : public UiFixture {
  protected:
    // Advert settings must be changed before this call, because the service is initialised and the
    // interlude loaded inside it.
    void Enter(bool initialiseAds = true) {
        CopyAsset("scenes/interlude.json");
        CopyAsset("textures/ui/advert.png");
        WriteAsset("scenes/ride.json", "{\"objects\": []}");
        rt().Scenes().SetBuildList(
            {{"Ride", "scenes/ride.json"}, {"Interlude", "scenes/interlude.json"}});
        ASSERT_TRUE(Overlay());
        if (initialiseAds) {
            Ads().Initialize("game-1", true, nullptr);
            ASSERT_TRUE(StepUntil([this] { return Ads().IsInitialized(); }));
        }
        ASSERT_TRUE(rt().Scenes().LoadSceneNow(1));
        start_ = rt().GetTime().time;
    }
    bool BackInRide() { return rt().Scenes().ActiveSceneBuildIndex() == 0; }
    bool OverlayShown() { return ZKUIBase::Instance()->Owner().ActiveSelf(); }
    double start_ = 0.0;
};

TEST_F(InterludeTest, LoaderRunsItsTimeThenTheAdvertThenTheRide) {
    Enter();
    engine::UiImage* loader = rt().FindObjectOfType<AdsLevelUI>()->loader.Get();
    ASSERT_TRUE(loader);
    rt().Step();  // the first run starts the loader; the picture's own fill was full
    ASSERT_TRUE(StepUntil([&] { return loader->FillAmount() >= 0.5f; }));
    // Half full at 5 s means a loader of 10 s. The tolerance is one frame of 0.125 s and a little
    // more, since the fill is only seen after whole frames.
    EXPECT_NEAR(rt().GetTime().time - start_, 5.0, 0.13);
    EXPECT_FALSE(OverlayShown());
    ASSERT_TRUE(StepUntil([this] { return !Ads().ShowingUnit().empty(); }));
    EXPECT_GE(rt().GetTime().time - start_, 10.0);
    EXPECT_EQ(Ads().ShowingUnit(), "Rewarded_Android");
    // The advert's picture covers the screen while it plays.
    rt().Step();
    bool pictureDrawn = false;
    // The texture is tested for null first, so a command without one cannot match a picture that
    // is itself unset.
    for (const auto& c : rt().Get<engine::Gui>().Commands())
        pictureDrawn |= c.texture && c.texture == rt().FindObjectOfType<AdvertScreen>()->picture;
    EXPECT_TRUE(pictureDrawn);
    ASSERT_TRUE(StepUntil([this] { return BackInRide(); }));
    EXPECT_TRUE(OverlayShown());
    EXPECT_TRUE(log_->Contains("Ad Loaded: Rewarded_Android"));
    EXPECT_TRUE(log_->Contains("Rewarded advert watched to the end"));
}

TEST_F(InterludeTest, EveryEndOfTheAdvertReturnsToTheRide) {
    struct Case {
        const char* name;
        void (*setup)(platform::AdvertService::Settings&);
        bool beforeLoaderEnds;
    };
    // A failed load ends the interlude without waiting out the 10 s loader. A skipped or failed
    // show can only happen once the loader is full, so those cases return after 10 s or later.
    const Case cases[] = {
        {"skipped", [](auto& s) { s.skipShow = true; }, false},
        {"show fails", [](auto& s) { s.failShow = true; }, false},
        {"load fails during the loader", [](auto& s) { s.failLoad = true; }, true},
    };
    for (const Case& c : cases) {
        Restart();
        c.setup(Ads().GetSettings());
        Enter();
        ASSERT_TRUE(StepUntil([this] { return BackInRide(); })) << c.name;
        EXPECT_TRUE(OverlayShown()) << c.name;
        if (c.beforeLoaderEnds)
            EXPECT_LT(rt().GetTime().time - start_, 10.0) << c.name;
        else
            EXPECT_GE(rt().GetTime().time - start_, 10.0) << c.name;
        EXPECT_FALSE(log_->Contains("Rewarded advert watched to the end")) << c.name;
    }
}

TEST_F(InterludeTest, WithoutAnInitialisedServiceItReturnsAtOnce) {
    Enter(false);
    rt().RunFrames(2);
    EXPECT_TRUE(BackInRide());
    EXPECT_TRUE(OverlayShown());
    EXPECT_TRUE(log_->Contains("Advertisement is Initialized False"));
}

}  // namespace
}  // namespace ui::test
