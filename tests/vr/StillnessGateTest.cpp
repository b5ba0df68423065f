#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "VrFixture.h"
#include "vr/StillnessGate.h"
#include "vr/VRCamera.h"
#include "vr/ZelkorController.h"

namespace {

using vr::StillnessGate;
using vr::VRCamera;

// A phone whose gyroscope drifts at `bias` deg/s, on a head turning at `rate` deg/s; rates are
// what the integrated orientation shows, so a rate of 0 is a head at rest.
class DriftGateTest : public VrFixture {
  protected:
    static constexpr float kStep = 1.0f / 64.0f;
    void SetUp() override {
        VrFixture::SetUp();
        rt().GetTime().fixedRawStep = kStep;
        rig = MakeRig();
    }
    void Run(float seconds, float rate, float bias) {
        for (int i = 0; i < int(seconds * 64); ++i) {
            yaw += (rate + bias) * kStep;
            pose->SetYawPitchRoll(yaw, 0);
            rt().Step();
        }
    }
    int Written() const { return rig.camera->numInGyroBiasArray; }
    float MaxInRing() const {
        const auto& a = rig.camera->gyroBiasArray;
        return *std::max_element(a.begin(), a.end());
    }

    Rig rig;
    float yaw = 0;
};

TEST_F(DriftGateTest, AStillHeadIsSampledAndTheDriftLearned) {
    Run(10, 0, 0.5f);
    EXPECT_EQ(rig.camera->gyroBiasSamples, VRCamera::kGyroBiasSlots);
    EXPECT_NEAR(rig.camera->gyroBias, 0.5f, 0.01f);
    const int before = Written();
    Run(1, 0, 0.5f);
    EXPECT_NE(Written(), before);  // still sampling
}

// With anti-drift off the estimate is frozen at 0; the ring still follows the drift, so
// switching it back on finds a fresh estimate.
TEST_F(DriftGateTest, WithAntiDriftOffTheRingKeepsLearning) {
    rig.camera->useAntiDrift = false;
    Run(10, 0, 0.5f);
    EXPECT_EQ(rig.camera->gyroBias, 0.0f);
    const int before = Written();
    Run(1, 0, 0.5f);
    EXPECT_NE(Written(), before);
    vr::ZelkorController::State().useAntiDrift = true;
    Run(0.5f, 0, 0.5f);
    EXPECT_NEAR(rig.camera->gyroBias, 0.5f, 0.01f);
}

// Slow enough that the engine's acceleration test never fires: only the gate keeps them out.
TEST_F(DriftGateTest, ASteadyTurnAfterSettlingIsNotSampled) {
    for (float rate : {1.0f, 3.0f, 10.0f, -3.0f}) {
        SCOPED_TRACE(rate);
        Run(10, 0, 0.5f);
        const float settled = rig.camera->gyroBias;
        const float viewBefore = rig.camera->rotationY;
        // The turn eases in over a quarter second, as a head does.
        for (int i = 1; i <= 16; ++i) Run(1.0f / 64, rate * i / 16.0f, 0.5f);
        Run(20, rate, 0.5f);
        EXPECT_NEAR(rig.camera->gyroBias, settled, 0.02f);
        EXPECT_LT(rig.camera->gyroYaccel, 0.2f);
        // Nearly all of the turn reaches the view.
        const float turned = rate * (20 + 8.5f / 64);
        const float seen =
            turned + std::remainder(rig.camera->rotationY - viewBefore - turned, 360.0f);
        EXPECT_NEAR(seen, turned, std::fabs(turned) * 0.02f);
        for (int i = 16; i >= 1; --i) Run(1.0f / 64, rate * i / 16.0f, 0.5f);
    }
}

TEST_F(DriftGateTest, TheFramesWhereAMotionStartsNeverReachTheRing) {
    Run(10, 0, 0.5f);
    // A turn that builds up slowly from rest: its first frames look almost still.
    for (int i = 1; i <= 64; ++i) Run(1.0f / 64, 3.0f * i / 64.0f, 0.5f);
    Run(2, 3.0f, 0.5f);
    // Only samples of the still head went in, none taken as the turn began.
    EXPECT_LT(MaxInRing(), 0.5f + 0.05f);
    EXPECT_EQ(rig.camera->stillness.HeldCount(), 0);
    // And once the head rests again, sampling resumes from the still value.
    Run(3, 0, 0.5f);
    EXPECT_NEAR(rig.camera->meanDeltaGyroY, 0.5f, 0.05f);
    EXPECT_LT(MaxInRing(), 0.5f + 0.05f);
}

TEST_F(DriftGateTest, ABiasBeyondTheSettledBoundIsStillLearnedWhileTheRingFills) {
    ASSERT_GT(2.0f, StillnessGate::kSettledBound);
    Run(10, 0, 2.0f);
    EXPECT_NEAR(rig.camera->gyroBias, 2.0f, 0.02f);
    const float before = rig.camera->rotationY;
    Run(5, 0, 2.0f);
    EXPECT_NEAR(rig.camera->rotationY, before, 0.1f);  // the view holds still
}

// A head at rest is never quite still: a small tremor about the drift rate is rest, not a turn.
TEST_F(DriftGateTest, ATremblingHeadAfterSettlingIsStillSampled) {
    Run(10, 0, 0.5f);
    const float view = rig.camera->rotationY;
    float t = 0;
    int sampled = 0;
    for (int i = 0; i < 10 * 64; ++i, t += kStep) {
        const float rate = 0.5f * 2 * 3.14159265f * 1.5f * std::cos(2 * 3.14159265f * 1.5f * t);
        const int slot = Written();
        Run(kStep, rate, 0.5f);
        sampled += Written() != slot;
    }
    EXPECT_GT(sampled, 9 * 64);
    EXPECT_NEAR(rig.camera->gyroBias, 0.5f, 0.1f);
    EXPECT_NEAR(rig.camera->rotationY, view, 0.6f);  // only the tremor itself
}

TEST_F(DriftGateTest, AShakenPhoneIsNotStill) {
    Run(10, 0, 0.5f);
    const int before = Written();
    for (int i = 0; i < 128; ++i) {
        input->SetAcceleration({0.0f, -1.0f, (i % 8 < 4) ? 0.1f : -0.1f});
        Run(1.0f / 64, 0, 0.5f);
    }
    EXPECT_EQ(Written(), before);
    input->SetAcceleration({0.0f, -1.0f, 0.0f});
    Run(2, 0, 0.5f);
    EXPECT_NE(Written(), before);
}

}  // namespace
