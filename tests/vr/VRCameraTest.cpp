/*
 * Checks the head camera at two levels. The first tests cover the plain matrix and quaternion
 * conversions that turn the sensor plugin's output into a rotation. The rest put a whole rig in a
 * runtime stepping at 1/64 s, feed it a scripted pose, compass and gyroscope, and read back yaw,
 * drift estimate, eye positions and log lines. A pose set before a step is what that step sees, so
 * tests set the input first, then step, then compare.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VrFixture.h"
#include "engine/core/Math.h"
#include "engine/core/SettingsStore.h"
#include "vr/ChangeCameraEye.h"
#include "vr/VRSensor.h"
#include "vr/ZelkorController.h"

namespace {

using engine::Math;
using engine::Quat;
using vr::VRCamera;
using vr::ZelkorController;

TEST(VRCameraMath, QuaternionFromMatrixKeepsSignsOnATableOfRotations) {
    // The half turns matter most: there w is close to 0, and signs are easily lost when they are
    // recovered from a matrix.
    const glm::vec3 eulers[] = {{0, 0, 0},     {0, 180, 0},     {180, 0, 0},    {0, 0, 180},
                                {90, 0, 0},    {0, 90, 0},      {0, 270, 0},    {30, 45, 10},
                                {-40, 200, 5}, {10, -170, -20}, {0, 179.9f, 0}, {60, 300, 80}};
    for (const auto& e : eulers) {
        const Quat q = Math::FromEuler(e);
        const Quat got = VRCamera::QuaternionFromMatrix(glm::mat4_cast(q));
        EXPECT_LT(Math::Angle(got, q), 0.05f) << e.x << " " << e.y << " " << e.z;
        // A quaternion and its negative are the same rotation, so the sign is fixed separately. A
        // yaw of 270 may be written with w = cos 135, about -0.71, and must come back in the form
        // whose w is not negative.
        EXPECT_GE(got.w, 0.0f);
    }
}

TEST(VRCameraMath, PluginMatrixNegatesOnlyTheFourZMixingEntries) {
    float m[16];
    // Sixteen different values make any swapped entry visible. The plugin array is stored row by
    // row while the matrix is indexed by column first, hence M[c][r] against m[4 * r + c]. The
    // entries that change sign are 3, 7, 9 and 10; the zz entry, 11, keeps its sign.
    for (int i = 0; i < 16; ++i) m[i] = float(i + 1);
    const engine::Mat4 M = VRCamera::MatrixFromPlugin(m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const bool negated = (r == 2 && c < 2) || (c == 2 && r < 2);
            EXPECT_EQ(M[c][r], negated ? -m[4 * r + c] : m[4 * r + c]) << r << "," << c;
        }
    // And the stand-in's matrix comes back as the rotation it was made from.
    const Quat q = Math::FromEuler({20, 75, -5});
    const auto plugin = platform::HeadTracking::PluginMatrix(q);
    EXPECT_LT(
        Math::Angle(VRCamera::QuaternionFromMatrix(VRCamera::MatrixFromPlugin(plugin.data())), q),
        0.05f);
}

class VRCameraTest : public VrFixture {
  protected:
    void SetUp() override {
        VrFixture::SetUp();
        rt().GetTime().fixedRawStep = 1.0f / 64.0f;
    }
};

TEST_F(VRCameraTest, HeadFollowsThePluginAndIsRecentred) {
    auto rig = MakeRig();
    pose->SetYawPitchRoll(30, 10);
    rt().RunFrames(16);
    const glm::vec3 e = rig.head->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(e.x, 10.0f, 0.1f);
    EXPECT_NEAR(rig.camera->rotationY, 30.0f, 0.1f);
    // Re-centring turned the root against the head's yaw, so the view starts straight ahead.
    EXPECT_NEAR(Math::DeltaAngle(0, rig.root->GetTransform().LocalEulerAngles().y), -30.0f, 0.1f);
    EXPECT_EQ(ZelkorController::State().vrCamera.Get(), rig.camera);
    EXPECT_EQ(rig.camera->cameras.size(), 2u);
    EXPECT_TRUE(rig.left->Owner().GetComponent<vr::ChangeCameraEye>());
    EXPECT_TRUE(rt().FindObject("VR_UI_dummyCamera"));
    EXPECT_TRUE(rt().FindObject("ZelkorUI_Coned"));
}

TEST_F(VRCameraTest, YawStepAcrossTheSeamCountsAsTheShortWay) {
    auto rig = MakeRig();
    // Drift correction is off so that the yaw reflects the pose alone.
    rig.camera->useAntiDrift = false;
    pose->SetYawPitchRoll(179, 0);
    rt().RunFrames(4);
    EXPECT_NEAR(rig.camera->rotationY, 179.0f, 0.01f);
    // 181 is the same heading as -179. Taken the short way the step is 2 degrees, not -358.
    pose->SetYawPitchRoll(181, 0);
    rt().RunFrames(1);
    EXPECT_NEAR(rig.camera->rotationY, -179.0f, 0.01f);
}

TEST_F(VRCameraTest, DriftSamplingPausesForASecondAfterAFastTurn) {
    auto rig = MakeRig();
    rt().RunFrames(130);  // the first frame's jump from 0 has long settled
    pose->SetYawPitchRoll(40, 0);
    double lastFast = 0;
    int samplesBefore = rig.camera->numInGyroBiasArray;
    for (int i = 0; i < 400; ++i) {
        rt().Step();
        // Every frame above the limit restarts the one second wait, so both the time and the ring
        // position are taken afresh. A change of position inside the wait means that a sample was
        // written.
        if (std::fabs(rig.camera->gyroYaccel) > 0.2f) {
            lastFast = rt().GetTime().realtimeSinceStartup;
            samplesBefore = rig.camera->numInGyroBiasArray;
        } else if (rt().GetTime().realtimeSinceStartup <= lastFast + 1.0) {
            EXPECT_EQ(rig.camera->numInGyroBiasArray, samplesBefore) << "sampled while paused";
        }
    }
    ASSERT_GT(lastFast, 0.0);
    // The pause runs from the last fast frame, not from the start of the turn. The 400 frames
    // cover 6.25 s, enough for sampling to resume afterwards.
    EXPECT_DOUBLE_EQ(rig.camera->gyroBiasPause, lastFast + 1.0);
    EXPECT_NE(rig.camera->numInGyroBiasArray, samplesBefore);
}

TEST_F(VRCameraTest, DriftEstimateGrowsInAndIsKeptWhenSwitchedOff) {
    auto rig = MakeRig();
    // A gyroscope drifting at 0.5 degrees per second while the head is still.
    double t = 0;
    auto drift = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            t += 1.0 / 64.0;
            pose->SetYawPitchRoll(float(0.5 * t), 0);
            rt().Step();
        }
    };
    drift(64 * 2);
    const float early = rig.camera->gyroBias;
    drift(64 * 8);
    const float settled = rig.camera->gyroBias;
    EXPECT_LT(early, settled);
    EXPECT_NEAR(settled, 0.5f, 0.05f);
    ZelkorController::State().useAntiDrift = false;
    // The pose no longer moves, so an estimate that was still learning would sink towards 0. Exact
    // equality shows that it is frozen.
    for (int i = 0; i < 64 * 3; ++i) rt().Step();  // head still, drift gone
    EXPECT_EQ(rig.camera->gyroBias, settled);
}

TEST_F(VRCameraTest, CompassPullIsWeakRightAfterAFastTurnAndStrongOnceStill) {
    auto rig = MakeRig();
    rig.camera->useAntiDrift = false;
    rig.camera->useCompassForAntiDrift = true;
    input->SetCompass(100, 100);
    rt().RunFrames(200);
    input->SetCompass(110, 110);
    pose->SetYawPitchRoll(20, 0);  // one fast turn, then still
    rt().Step();
    int weak = 0, strong = 0;
    for (int i = 0; i < 300; ++i) {
        const float before = rig.camera->rotationY;
        // The compass moved from 100 to 110, so with a start heading of 100 the yaw should be
        // pulled towards 10.
        const float target = 110 - rig.camera->initCompassHeading;
        const float err = std::remainder(before - target, 360.0f);
        // This is the time of the frame about to run, because the camera will compare that time
        // with the pause, not the time before the step.
        const double now = rt().GetTime().realtimeSinceStartup + 1.0 / 64.0;
        const double pause = rig.camera->gyroBiasPause;
        rt().Step();
        // Near the target the division below would mostly magnify rounding errors.
        if (std::fabs(err) < 0.5f) break;
        // k is the share of the error removed per second. For an error of 10 degrees, the weak
        // pull of 0.2 moves the yaw by about 0.03 degrees a frame and the strong pull of 1.5 by
        // about 0.23.
        const float k = (before - rig.camera->rotationY) / (err / 64.0f);
        if (rig.camera->gyroBiasPause != pause) continue;  // the pause moved this frame
        // The pause ends 1 s after the last fast frame, so the strong pull begins 0.3 s after it.
        if (now > pause - 0.7) {
            EXPECT_NEAR(k, 1.5f, 0.02f);
            ++strong;
        } else {
            EXPECT_NEAR(k, 0.2f, 0.02f);
            ++weak;
        }
    }
    EXPECT_GT(weak, 0);
    EXPECT_GT(strong, 0);
}

TEST_F(VRCameraTest, NoGyroscopeShowsTheWarningOncePerRun) {
    input->SetGyroPresent(false);
    auto rig = MakeRig();
    rt().Step();
    auto* plane = rt().FindObject("WarningPlane");
    ASSERT_TRUE(plane);
    EXPECT_TRUE(plane->ActiveSelf());
    EXPECT_TRUE(log_->Contains("Warning plane off - True"));
    // A little over 10 s, by which time the warning must have hidden itself.
    rt().RunFrames(64 * 10 + 2);
    EXPECT_TRUE(rt().Get<engine::Input>().compass().enabled);
    EXPECT_FALSE(plane->ActiveSelf());

    rt().Destroy(*rig.root);
    // The step lets the first rig go before the second is made. What is remembered about the
    // warning outlives the rig, so the new one logs False and keeps its plane hidden.
    rt().Step();
    auto second = MakeRig();
    rt().Step();
    EXPECT_TRUE(log_->Contains("Warning plane off - False"));
    EXPECT_FALSE(second.head->Find("WarningPlane")->ActiveSelf());
}

TEST_F(VRCameraTest, EyeSeparationIsClampedAndCentreCamerasStay) {
    auto rig = MakeRig();
    rt().Step();
    rig.camera->SetDistanceBetweenEyes(0);
    // Zero is raised to 0.0001, and each eye takes half of it, to the left and to the right.
    EXPECT_FLOAT_EQ(rig.camera->distanceBetweenEyes(), 0.0001f);
    EXPECT_FLOAT_EQ(rig.left->GetTransform().LocalPosition().x, -0.00005f);
    EXPECT_FLOAT_EQ(rig.right->GetTransform().LocalPosition().x, 0.00005f);
    EXPECT_EQ(rt().FindObject("VR_UI_dummyCamera")->GetTransform().LocalPosition().x, 0.0f);
}

TEST_F(VRCameraTest, LensSwitchLogsAndReachesEveryEye) {
    auto rig = MakeRig();
    rt().Step();
    rig.camera->SetUseLensCorrection(false);
    EXPECT_TRUE(log_->Contains("UseCorrection: False"));
    EXPECT_FALSE(rig.left->Owner().GetComponent<vr::NewLensCorrection>()->useDistortion);
    EXPECT_FALSE(rig.right->Owner().GetComponent<vr::NewLensCorrection>()->useDistortion);
}

TEST_F(VRCameraTest, MissingPluginSkipsTheHeadUpdate) {
    // This must be set before the rig is made, so that the sensor fails on its first start. The 45
    // degree pose would show in the head's angles if the update still ran.
    rt().Get<platform::HeadTracking>().failConstruction = true;
    auto rig = MakeRig();
    pose->SetYawPitchRoll(45, 0);
    rt().RunFrames(8);
    EXPECT_FALSE(ZelkorController::State().vrs->_ao);
    EXPECT_TRUE(log_->Contains("the sensor plugin did not start"));
    EXPECT_EQ(rig.head->GetTransform().LocalEulerAngles().y, 0.0f);
    EXPECT_EQ(rig.camera->fps, 0.0f);
}

TEST_F(VRCameraTest, FrameRateReadoutAveragesEachWindow) {
    auto rig = MakeRig();
    // 64 frames of 1/64 s fill exactly one second.
    rt().RunFrames(64);
    EXPECT_NEAR(rig.camera->fps, 64.0f, 0.01f);
}

}  // namespace
