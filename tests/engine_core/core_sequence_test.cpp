/*
 * Steps the runtime frame by frame to pin down when coroutine sequences and delayed calls run. The
 * Host component offers both kinds of work and records times, frame numbers and call depth; the
 * fixture puts one Host on one object. Each frame advances the clock by 0.125 seconds before
 * scaling, so expected frames can be worked out by division. The tests also settle what ends
 * pending work: deactivation drops sequences but not delayed calls, and destruction drops both.
 */
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/DelayedCalls.h"
#include "engine/core/SequenceRunner.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/Waits.h"

using namespace engine;

namespace {

// The described methods can be started by name. Inner and Outer take a reference to a vector, so
// they are called directly and the vector must outlive the sequence.
class Host : public Component {
  public:
    static void Describe(TypeBuilder<Host>& t) {
        t.Method("Tick", &Host::Tick);
        t.Method("Again", &Host::Again);
        t.Method("WaitFor", &Host::WaitFor);
        t.Method("Stopper", &Host::Stopper);
    }
    void Tick() { ticks.push_back(GetRuntime().GetTime().time); }
    // Re-schedules itself with no delay: must not recurse inside the scheduling call.
    void Again() {
        ++again;
        depth++;
        // If Invoke ran the call at once, the nested entry would raise depth to 2 before the
        // decrement below. maxDepth keeps that trace after depth is back at 0.
        maxDepth = std::max(maxDepth, depth);
        if (again < 3) Invoke("Again", 0.0f);
        depth--;
    }
    Sequence WaitFor(float seconds) {
        co_await Seconds{seconds};
        resumedAt = GetRuntime().GetTime().time;
        resumedFrame = GetRuntime().GetTime().frameCount;
    }
    // Never finishes by itself, so only the runner can end it. loops goes up once at the start and
    // once for each frame resumed.
    Sequence Stopper() {
        for (;;) {
            ++loops;
            co_await NextFrame{};
        }
    }
    Sequence Inner(std::vector<std::string>& out) {
        out.push_back("inner-start");
        co_await NextFrame{};
        out.push_back("inner-end");
    }
    Sequence Outer(std::vector<std::string>& out) {
        out.push_back("outer-start");
        co_await Inner(out);
        out.push_back("outer-after");
    }
    std::vector<double> ticks;
    int again = 0, depth = 0, maxDepth = 0, loops = 0;
    double resumedAt = -1;
    // Frame numbers are never negative, so -1 means the sequence has not resumed yet.
    int64_t resumedFrame = -1;
};

class SequenceTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        rt().Types().Register<Host>("Host");
        obj = &rt().CreateObject("host");
        host = &obj->AddComponent<Host>();
    }
    SceneObject* obj = nullptr;
    Host* host = nullptr;
};

TEST_F(SequenceTest, SecondsFollowTheScaledClock) {
    // step 0.125 x scale 0.5 = 0.0625 per frame: one second is 16 frames.
    rt().GetTime().SetTimeScale(0.5f);
    host->StartSequence("WaitFor", 1.0f);
    // After 15 frames the scaled clock stands at 0.9375, just short of one second. These steps are
    // exact in binary, so the sixteenth lands on 1.0 without rounding.
    rt().RunFrames(15);
    EXPECT_EQ(host->resumedFrame, -1);
    rt().Step();
    EXPECT_EQ(host->resumedFrame, 16);
    EXPECT_DOUBLE_EQ(host->resumedAt, 1.0);
}

TEST_F(SequenceTest, ZeroSecondsStillWaitsAFrameAndTimeScaleZeroHolds) {
    host->StartSequence("WaitFor", 0.0f);
    EXPECT_EQ(host->resumedFrame, -1);
    rt().Step();
    EXPECT_EQ(host->resumedFrame, 1);
    host->resumedFrame = -1;
    // With the scale at zero the clock stands still, so even 50 frames never bring the half second
    // to an end.
    rt().GetTime().SetTimeScale(0.0f);
    host->StartSequence("WaitFor", 0.5f);
    rt().RunFrames(50);
    EXPECT_EQ(host->resumedFrame, -1);
}

TEST_F(SequenceTest, NestedSequenceRunsAtOnceAndResumesItsParent) {
    std::vector<std::string> out;
    // Starting runs the body up to its first real wait. Awaiting Inner is not one: Inner starts
    // inside the same call and stops at its own NextFrame.
    host->StartSequence(host->Outer(out));
    EXPECT_EQ(out, (std::vector<std::string>{"outer-start", "inner-start"}));
    // A single frame is enough for Inner to end and Outer to go on; returning to the parent costs
    // no extra frame.
    rt().Step();
    EXPECT_EQ(out,
              (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-after"}));
    EXPECT_EQ(rt().Sequences().Count(), 0u);
}

TEST_F(SequenceTest, SequencesDieWithDeactivationAndDestructionButNotDisable) {
    host->StartSequence("Stopper");
    rt().RunFrames(2);
    // One pass at the start plus one for each of the two frames.
    EXPECT_EQ(host->loops, 3);
    host->SetEnabled(false);
    rt().Step();
    EXPECT_EQ(host->loops, 4) << "disabling the component keeps its sequences";
    obj->SetActive(false);
    rt().RunFrames(3);
    EXPECT_EQ(host->loops, 4);
    EXPECT_EQ(rt().Sequences().Count(), 0u);
    // Dropped sequences do not come back with the object, so a new one is started to give Destroy
    // something to end.
    obj->SetActive(true);
    host->SetEnabled(true);
    host->StartSequence("Stopper");
    rt().Destroy(*obj);
    rt().RunFrames(3);
    EXPECT_EQ(rt().Sequences().Count(), 0u);
}

TEST_F(SequenceTest, StartOnInactiveObjectIsRefused) {
    obj->SetActive(false);
    // Zero is the result of a refused start, so it cannot stand for a running sequence.
    EXPECT_EQ(host->StartSequence("Stopper"), 0u);
    EXPECT_TRUE(log_->Contains("inactive"));
}

TEST_F(SequenceTest, UntilAndWorkWaits) {
    bool flag = false;
    int resumed = 0;
    // The coroutine reads its captures through the lambda object, so the lambda is kept in a named
    // variable that outlives every resume.
    auto waitFlag = [&]() -> Sequence {
        co_await Until{[&] { return flag; }};
        ++resumed;
    };
    host->StartSequence(waitFlag());
    rt().RunFrames(3);
    EXPECT_EQ(resumed, 0);
    flag = true;
    rt().Step();
    EXPECT_EQ(resumed, 1);

    // Work that completes in the timer step resumes in the same frame.
    bool done = false;
    int64_t at = -1;
    rt().AddFrameHook(FramePhase::BeforeTimers, [&] {
        // Four frames have already run, so the next four are 5 to 8. The work finishes in frame 7,
        // and resuming one frame late would record 8.
        if (rt().GetTime().frameCount == 7) done = true;
    });
    auto waitWork = [&]() -> Sequence {
        co_await WaitWork{[&] { return done; }};
        at = rt().GetTime().frameCount;
    };
    host->StartSequence(waitWork());
    rt().RunFrames(4);
    EXPECT_EQ(at, 7);
}

TEST_F(SequenceTest, ZeroDelayCallsNeverRunInsideTheSchedulingCall) {
    host->Again();
    // The direct call counts as the first run; each step then adds one until Again stops at three.
    EXPECT_EQ(host->again, 1);
    rt().Step();
    EXPECT_EQ(host->again, 2) << "a call scheduled while calls run waits for the next pass";
    rt().Step();
    EXPECT_EQ(host->again, 3);
    EXPECT_EQ(host->maxDepth, 1);
}

TEST_F(SequenceTest, RepeatingCallsKeepTheirPeriodAndCancelByName) {
    host->InvokeRepeating("Tick", 0.25f, 0.5f);
    rt().RunFrames(12);  // 1.5 s
    // Calls fall at 0.25 and then every 0.5 seconds. The next would be due at 1.75, which the
    // eight frames after the cancel pass, so the size check at the end shows that it took effect.
    EXPECT_EQ(host->ticks, (std::vector<double>{0.25, 0.75, 1.25}));
    EXPECT_TRUE(host->IsInvoking("Tick"));
    host->Invoke("Again", 5.0f);
    host->CancelInvoke("Tick");
    EXPECT_FALSE(host->IsInvoking("Tick"));
    EXPECT_TRUE(host->IsInvoking("Again"));
    rt().RunFrames(8);
    EXPECT_EQ(host->ticks.size(), 3u);
}

TEST_F(SequenceTest, DelayedCallsKeepScheduleWhileDisabledAndVanishOnDestroy) {
    host->Invoke("Tick", 0.25f);
    host->SetEnabled(false);
    obj->SetActive(false);
    // Two frames cover the 0.25 seconds. The call arrives although the object is inactive, unlike
    // a sequence, which deactivation ends.
    rt().RunFrames(2);
    EXPECT_EQ(host->ticks.size(), 1u);
    obj->SetActive(true);
    host->Invoke("Tick", 0.25f);
    rt().Destroy(*obj);
    rt().Step();
    EXPECT_EQ(rt().Delayed().Count(), 0u);
}

TEST_F(SequenceTest, UnknownOperationWarnsOnce) {
    host->Invoke("NoSuchThing", 0.0f);
    EXPECT_EQ(log_->Count("NoSuchThing"), 1u);
    obj->SendMessage("NoSuchThing");
    EXPECT_EQ(log_->Count("NoSuchThing"), 2u);
    // The warning comes when the call is scheduled; the step must not repeat it when the call
    // would have been due.
    rt().Step();
    EXPECT_EQ(log_->Count("NoSuchThing"), 2u);
}

}  // namespace
