/*
 * Drives AdvertService through initialising, loading and showing an advert, and checks the answers
 * its listeners get. A Recorder component on a scene object takes the answers and turns each into
 * a line of text. Answers come while the runtime runs, so the tests make a request, let simulated
 * time pass with Run and then compare the lines. The settings can make each step fail.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "platform/ads/AdvertService.h"
#include "tests/platform/RunModules.h"

namespace {

using namespace platform;

// Records every answer as a line.
class Recorder : public engine::Component,
                 public AdsInitializationListener,
                 public AdsLoadListener,
                 public AdsShowListener {
  public:
    // In order of arrival, so a test can compare the whole sequence of answers.
    std::vector<std::string> lines;
    void OnInitializationComplete() override { lines.push_back("init"); }
    void OnInitializationFailed(AdsInitializationError e, const std::string&) override {
        lines.push_back("init failed " + ToString(e));
    }
    void OnAdLoaded(const std::string& u) override { lines.push_back("loaded " + u); }
    void OnAdFailedToLoad(const std::string& u, AdsLoadError e, const std::string&) override {
        lines.push_back("load failed " + u + " " + ToString(e));
    }
    void OnShowFailure(const std::string& u, AdsShowError e, const std::string&) override {
        lines.push_back("show failed " + u + " " + ToString(e));
    }
    void OnShowStart(const std::string& u) override { lines.push_back("start " + u); }
    void OnShowClick(const std::string& u) override { lines.push_back("click " + u); }
    void OnShowComplete(const std::string& u, AdsCompletionState s) override {
        lines.push_back("complete " + u + " " + ToString(s));
    }
};

class AdvertServiceTest : public ::testing::Test {
  protected:
    AdvertServiceTest() { Make(); }
    void Make() {
        // The old runtime is destroyed before the new one is built. rec and ads point into it, so
        // they are stale until they are set again below, and a test must read them afresh after
        // calling Make.
        rt.reset();
        engine::RuntimeOptions o;
        o.logToStderr = false;
        // Each frame advances by exactly an eighth of a second, so the tests do not depend on real
        // time.
        o.fixedRawStep = 0.125f;
        rt = std::make_unique<engine::Runtime>(o, RunModules());
        rec = &rt->CreateObject("ads").AddComponent<Recorder>();
        ads = &rt->Get<AdvertService>();
    }
    // Turns seconds into frames, rounded to the nearest: 1.5 / 0.125 + 0.5 = 12.5, which gives 12
    // frames.
    void Run(double seconds) { rt->RunFrames(int(seconds / 0.125 + 0.5)); }
    std::unique_ptr<engine::Runtime> rt;
    Recorder* rec = nullptr;
    AdvertService* ads = nullptr;
};

TEST_F(AdvertServiceTest, InitialiseLoadShowComplete) {
    ads->Initialize("game", true, rec);
    // Initialize only starts the work; its answer comes in a later frame.
    EXPECT_FALSE(ads->IsInitialized());
    Run(1);
    ASSERT_TRUE(ads->IsInitialized());
    ads->Load("Unit", rec);
    Run(1.5);
    ads->Show("Unit", rec);
    Run(0.25);
    EXPECT_EQ(ads->ShowingUnit(), "Unit");
    Run(4);
    EXPECT_EQ(ads->ShowingUnit(), "");
    // Comparing the full list also proves that no answer came twice and that no click was
    // reported.
    EXPECT_EQ(rec->lines, (std::vector<std::string>{"init", "loaded Unit", "start Unit",
                                                    "complete Unit COMPLETED"}));
}

TEST_F(AdvertServiceTest, EachStepCanFail) {
    struct Case {
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*set)(AdvertService::Settings&);
        std::string last;
    };
    const Case cases[] = {
        {[](AdvertService::Settings& s) { s.failInitialize = true; }, "init failed INTERNAL_ERROR"},
        {[](AdvertService::Settings& s) { s.failLoad = true; }, "load failed Unit NO_FILL"},
        {[](AdvertService::Settings& s) { s.failShow = true; },
         "show failed Unit VIDEO_PLAYER_ERROR"},
        {[](AdvertService::Settings& s) { s.skipShow = true; }, "complete Unit SKIPPED"},
    };
    for (const auto& c : cases) {
        Make();
        // Make has just built a new service, so the setting of the previous case is gone and this
        // one is in place before the first request.
        c.set(ads->GetSettings());
        ads->Initialize("game", true, rec);
        Run(1);
        ads->Load("Unit", rec);
        Run(1.5);
        ads->Show("Unit", rec);
        Run(4);
        // The whole list is searched because the later calls are made even after an early step has
        // failed, and they can add lines after the expected one.
        EXPECT_NE(std::find(rec->lines.begin(), rec->lines.end(), c.last), rec->lines.end())
            << c.last;
    }
}

TEST_F(AdvertServiceTest, ShowWithoutLoadAndDestroyedListener) {
    ads->Initialize("game", true, rec);
    Run(1);
    // This unit was not loaded, so showing it must fail even though the service is initialised.
    ads->Show("Other", rec);
    Run(0.25);
    EXPECT_EQ(rec->lines.back(), "show failed Other NOT_READY");
    ads->Load("Unit", rec);
    // The load is still open when its listener's object is destroyed. rec must not be used after
    // this.
    rt->Destroy(rec->Owner());
    Run(2);  // the answer finds no listener and goes nowhere
}

}  // namespace

namespace {

TEST_F(AdvertServiceTest, ATapSkipsTheShowingAdvertOnce) {
    ads->Initialize("game", true, rec);
    Run(1);
    ads->Load("Unit", rec);
    Run(1.5);
    ads->Show("Unit", rec);
    Run(0.5);
    // Half a second into the show, well before it would end by itself.
    ads->Skip();
    Run(0.25);
    EXPECT_EQ(ads->ShowingUnit(), "");
    // Longer than the 4 seconds in which the first test sees a show complete, so a late COMPLETED
    // would turn up here.
    Run(5);  // the show's own end never comes after a skip
    EXPECT_EQ(std::count(rec->lines.begin(), rec->lines.end(), "complete Unit SKIPPED"), 1);
    EXPECT_EQ(std::count(rec->lines.begin(), rec->lines.end(), "complete Unit COMPLETED"), 0);
    ads->Skip();  // nothing showing: nothing happens
    Run(0.25);
    // The last line is still the one from the first skip.
    EXPECT_EQ(rec->lines.back(), "complete Unit SKIPPED");
}

}  // namespace
