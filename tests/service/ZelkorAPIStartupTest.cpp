/*
 * Drives the client's start-up frame by frame: the network check, the advert wait, the progress
 * reports and the change from scene "Start" to "Next". Tests subscribe to the static events, start
 * a client, then play the advert's part by calling OnInitializationProgressEvent or setting
 * showAdd. The wait ends on a reported progress of 1.0 or after thirty seconds of game time, and
 * an advert on screen suspends that limit. Further tests cover a second client, a connected
 * joystick and the stored status records.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "service/Analitycs.h"
#include "service/ZelkorAPI.h"
#include "tests/platform/SilentListener.h"
#include "tests/service/ServiceFixture.h"

namespace service::test {
namespace {

class ZelkorAPIStartup : public ServiceFixture {
  protected:
    // Call this before StartClient, so that the client's own first report of 0.1 is recorded as
    // well. A subscriber also matters to the client itself: without one, progress reports have no
    // effect.
    void ListenToProgress() {
        ZelkorAPI::InitializationProgressEvent().Subscribe(
            [this](ZelkorAPI&, const InitializationProgressEventArgs& a) {
                progress_.push_back(a.Progress);
            });
    }
    // Nothing listens on the port, so the ping fails as a connection error and not as a bad
    // answer. The address is set before the new run is made.
    void UseClosedPort() {
        serviceUrl_ =
            "http://127.0.0.1:" + std::to_string(platform::test::SilentListener::ClosedPort());
        NewRun();
    }
    // Steps until the advert wait has begun; returns the game time it began at.
    double StartAndReachAdvertWait(bool withAdvert = true) {
        StartClient(withAdvert);
        EXPECT_TRUE(StepUntil([this] { return NetworkChecked(); }));
        return rt().GetTime().time;
    }
    // Stops at the first frame whose time is at or past the target, so it may overshoot by less
    // than one frame.
    void StepTo(double time) {
        while (rt().GetTime().time < time) rt().Step();
    }
    std::string Scene() { return rt().Scenes().ActiveSceneName(); }

    std::vector<float> progress_;
};

TEST_F(ZelkorAPIStartup, ReportsProgressInOrderAndLoadsTheNextScene) {
    ListenToProgress();
    int initializedCalls = 0;
    bool sawInitializedFalse = false;
    ZelkorAPI::InitializedEvent().Subscribe([&](ZelkorAPI& api) {
        // Records the flag as listeners see it: the event is raised before Initialized() turns
        // true.
        ++initializedCalls;
        sawInitializedFalse = !api.Initialized();
    });
    ZelkorAPI& api = StartClient();
    api.Owner().AddComponent<Analitycs>();
    ASSERT_TRUE(StepUntil([this] { return advert_->starts == 1; }));
    EXPECT_TRUE(ZelkorAPI::NetworkAvailable());
    EXPECT_EQ(ZelkorAPI::SessionGuid().size(), 36u);
    EXPECT_EQ(progress_, std::vector<float>{0.1f});

    api.OnInitializationProgressEvent(0.3f);
    rt().Step();
    api.OnInitializationProgressEvent(0.7f);
    // Stands for the advert being shown; the scene must stay "Start" until progress reaches 1.0.
    api.showAdd = true;
    rt().Step();
    EXPECT_EQ(Scene(), "Start");
    EXPECT_FALSE(api.Initialized());
    api.OnInitializationProgressEvent(1.0f);
    rt().Step();

    // The test reports 1.0 once; the second 1.0 is the client's own report as it finishes
    // start-up.
    EXPECT_EQ(progress_, (std::vector<float>{0.1f, 0.3f, 0.7f, 1.0f, 1.0f}));
    EXPECT_EQ(Scene(), "Next");
    EXPECT_EQ(ZelkorAPI::Instance(), &api);  // survived the load
    EXPECT_EQ(initializedCalls, 1);
    EXPECT_TRUE(sawInitializedFalse);
    EXPECT_TRUE(api.Initialized());
    EXPECT_EQ(log_->Count("API Initialized, starting GA"), 1u);
    // Raised by hand a second time to show that the analytics component reacts once. The test's
    // own handler is still subscribed and counts this call too, so initializedCalls has to be
    // checked before it.
    ZelkorAPI::InitializedEvent().Raise(api);
    EXPECT_EQ(log_->Count("API Initialized, starting GA"), 1u);  // it unsubscribed

    const char* order[] = {"ZelkorAPI:Awake",
                           "ZelkorAPI:Init",
                           "ZelkorAPI:Getting network availability",
                           "ZelkorAPI:/v3/_ping:Status Code:200",
                           "ZelkorAPI:Network available:True",
                           "ZelkorAPI:Gamepad availability: False",
                           "net True"};
    // Starting at -1 makes a first line at index 0 pass, while a line that is not found fails
    // because its position is not above the previous one.
    int last = -1;
    for (const char* line : order) {
        const int at = LineOf(line);
        EXPECT_GT(at, last) << line;
        last = at;
    }
    EXPECT_EQ(log_->Lines()[static_cast<size_t>(LineOf("net True"))].level,
              engine::LogLevel::Error);
}

TEST_F(ZelkorAPIStartup, WithoutConnectionStartsOfflineAndWaitsThirtySeconds) {
    UseClosedPort();
    ListenToProgress();
    const double begun = StartAndReachAdvertWait();
    EXPECT_FALSE(ZelkorAPI::NetworkAvailable());
    EXPECT_EQ(progress_, std::vector<float>{0.1f});
    const int error = LineOf("ZelkorAPI:Error processing /v3/_ping:");
    // Needed before the comparison below, which a negative "not found" position would pass.
    ASSERT_GE(error, 0);
    EXPECT_LT(error, LineOf("ZelkorAPI:Network available:False"));

    // At thirty seconds the old scene is still active; the change comes with the following step.
    StepTo(begun + 30.0);
    EXPECT_EQ(Scene(), "Start");
    rt().Step();
    EXPECT_EQ(Scene(), "Next");
    EXPECT_TRUE(log_->Contains("net False"));
}

TEST_F(ZelkorAPIStartup, AnAdvertOnScreenKeepsTheWaitOpenPastThirtySeconds) {
    ListenToProgress();
    const double begun = StartAndReachAdvertWait();
    StepTo(begun + 10.0);
    ZelkorAPI::Instance()->showAdd = true;
    // Twenty seconds past the usual limit, 50 against 30, the scene has not changed. After that, a
    // report of 1.0 still ends the wait.
    StepTo(begun + 50.0);
    EXPECT_EQ(Scene(), "Start");
    ZelkorAPI::Instance()->OnInitializationProgressEvent(1.0f);
    rt().Step();
    EXPECT_EQ(Scene(), "Next");
}

TEST_F(ZelkorAPIStartup, AnImmediateFailureReportEndsTheWaitAtItsNextTest) {
    ListenToProgress();
    StartClient();
    // Reports completion from inside the advert's start call. The report must not be lost, and the
    // scene still changes one step later, not within the same frame.
    advert_->onStart = [] { ZelkorAPI::Instance()->OnInitializationProgressEvent(1.0f); };
    ASSERT_TRUE(StepUntil([this] { return NetworkChecked(); }));
    EXPECT_EQ(Scene(), "Start");
    rt().Step();
    EXPECT_EQ(Scene(), "Next");
    EXPECT_EQ(progress_, (std::vector<float>{0.1f, 1.0f, 1.0f}));
}

TEST_F(ZelkorAPIStartup, WithoutListenersProgressChangesNothingAndOnlyTheLimitEndsTheWait) {
    StartClient();
    advert_->onStart = [] { ZelkorAPI::Instance()->OnInitializationProgressEvent(1.0f); };
    ASSERT_TRUE(StepUntil([this] { return NetworkChecked(); }));
    const double begun = rt().GetTime().time;
    // With no subscriber the report of 1.0 is dropped: loadProgress stays 0, and the wait can end
    // by the time limit alone.
    EXPECT_EQ(ZelkorAPI::Instance()->loadProgress, 0.0f);
    StepTo(begun + 30.0);
    EXPECT_EQ(Scene(), "Start");
    rt().Step();
    EXPECT_EQ(Scene(), "Next");
}

TEST_F(ZelkorAPIStartup, ASecondClientRemovesItselfAndTheFirstStays) {
    ZelkorAPI& first = StartClient();
    engine::SceneObject& other = rt().CreateObject("ZelkorAPI again");
    // The Ref turns false once the component is destroyed. That happens during the next step, and
    // the object that held it remains usable.
    engine::Ref<ZelkorAPI> second(&other.AddComponent<ZelkorAPI>());
    EXPECT_EQ(ZelkorAPI::Instance(), &first);
    rt().Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(other.GetComponent<ZelkorAPI>(), nullptr);
    EXPECT_EQ(ZelkorAPI::Instance(), &first);
    EXPECT_TRUE(StepUntil([this] { return NetworkChecked(); }));
}

TEST_F(ZelkorAPIStartup, ReportsAConnectedJoystick) {
    // Set before the client starts, since the client looks for joysticks during its start-up.
    joysticks_ = {"Wireless Pad"};
    StartClient();
    advert_->onStart = [] { ZelkorAPI::Instance()->OnInitializationProgressEvent(1.0f); };
    // An empty handler is enough: it makes the client accept the 1.0 report, without which this
    // test would sit through the thirty-second wait.
    ZelkorAPI::InitializationProgressEvent().Subscribe([](ZelkorAPI&, const auto&) {});
    ASSERT_TRUE(StepUntil([this] { return Scene() == "Next"; }));
    EXPECT_TRUE(log_->Contains("ZelkorAPI:Gamepad availability: True"));
}

TEST_F(ZelkorAPIStartup, LocalRecordsStartEmptyAndReadBack) {
    ZelkorAPI& api = StartClient(false);
    EXPECT_EQ(api.UserName(), "");
    EXPECT_EQ(api.CurrentUserStatus(), "");
    EXPECT_FALSE(api.IsUserConfirmed());
    EXPECT_FALSE(api.IsDeviceConfirmed());
    api.SetCurrentUserStatus("confirm");
    api.SetCurrentDeviceStatus("confirm");  // the device's word is "confirmed"
    EXPECT_TRUE(api.IsUserConfirmed());
    EXPECT_FALSE(api.IsDeviceConfirmed());
    api.SetCurrentDeviceStatus("confirmed");
    EXPECT_TRUE(api.IsDeviceConfirmed());
    // The record lives in the engine's settings under this key, so renaming the key would lose the
    // stored status.
    EXPECT_EQ(rt().Settings().GetString("DeviceStatus"), "confirmed");
}

}  // namespace
}  // namespace service::test
