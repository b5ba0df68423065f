#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/Math.h"
#include "platform/headpose/ImuTrace.h"
#include "platform/headpose/TraceImu.h"
#include "tools/drift/DriftRun.h"
#include "tools/drift/DriftTraces.h"

namespace {

using engine::Math;

// A head cannot jump: every motion the drift figures come from is continuous in angle and rate.
TEST(DriftTraces, EveryMotionIsContinuousInAngleAndRate) {
    constexpr double step = 0.001;
    for (const std::string& name : drift::DriftTraces::Names()) {
        const auto trace = *drift::DriftTraces::Find(name);
        double lastYaw = 0, lastRate = 0, worstStep = 0, worstRateStep = 0;
        for (int i = 1; i <= 40000; ++i) {
            const double yaw = Math::ToEuler(trace(i * step)).y;
            const double rate = std::remainder(yaw - lastYaw, 360.0) / step;
            worstStep = std::max(worstStep, std::fabs(std::remainder(yaw - lastYaw, 360.0)));
            if (i > 1) worstRateStep = std::max(worstRateStep, std::fabs(rate - lastRate));
            lastYaw = yaw;
            lastRate = rate;
        }
        // The fastest sway turns about 60 deg/s: under 0.1 degree a millisecond, its rate
        // changing by well under 1 deg/s in one (the old traces jumped 35 degrees and 42 deg/s).
        EXPECT_LT(worstStep, 0.1) << name;
        EXPECT_LT(worstRateStep, 1.5) << name;
    }
}

TEST(DriftRun, FindsEachTurnAndItsAngle) {
    // Still, 30 degrees right over 3 s, still, 20 degrees left over 4 s, still.
    std::vector<float> yaw;
    const double step = 1.0 / 60;
    for (int i = 0; i < 60 * 14; ++i) {
        const double t = i * step;
        double y = 0;
        if (t > 1) y += 30 * std::min(1.0, (t - 1) / 3);
        if (t > 6) y -= 20 * std::min(1.0, (t - 6) / 4);
        yaw.push_back(float(y));
    }
    const auto turns = drift::DriftRun::FindTurns(yaw, step);
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_NEAR(turns[0].trueDegrees, 30.0f, 0.5f);
    EXPECT_NEAR(turns[1].trueDegrees, -20.0f, 0.5f);
    EXPECT_NEAR(turns[1].startSeconds, 6.0, 0.3);
}

TEST(DriftRun, WithoutAntiDriftTheViewDriftsAtTheGyroscopeBias) {
    drift::DriftRun::Options o;
    o.mode = drift::DriftMode::kOff;
    o.seconds = 60;
    const auto r = drift::DriftRun::Run(drift::DriftTraces::Simulate("still"), o);
    EXPECT_NEAR(r.errorAt60s, 30.0f, 0.5f);  // 0.5 deg/s
    EXPECT_TRUE(std::isnan(r.errorAt600s));
}

// A committed recording of the simulated phone (a 3 deg/s turn after a 10 s rest, written by
// waspparty-drift --record) replays through the rig as the live simulation ran: the turn is
// kept, the rest's drift learned.
TEST(DriftRun, ARecordedTraceReplaysThroughTheRig) {
    const char* assets = std::getenv("WASP_ASSETS");
    const std::string path = std::string(assets ? assets : "assets") + "/traces/sim-turn3.csv";
    auto trace = platform::ImuTrace::Load(path);
    ASSERT_TRUE(trace) << trace.Error();
    ASSERT_TRUE(trace->hasTruth && trace->hasAcceleration && trace->hasHeading);
    auto replay = std::make_shared<platform::TraceImu>(std::move(*trace));
    drift::DriftRun::Options o;
    o.seconds = replay->DurationSeconds();
    const auto r = drift::DriftRun::Run(replay, o);
    ASSERT_EQ(r.turns.size(), 1u);
    EXPECT_NEAR(r.turns[0].trueDegrees, 60.0f, 2.0f);  // the eased ends count as rest
    EXPECT_GT(r.turns[0].Kept(), 0.98f);
    EXPECT_NEAR(r.driftEstimate, 0.5f, 0.02f);
}

}  // namespace
