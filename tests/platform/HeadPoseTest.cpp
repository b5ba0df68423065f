#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"
#include "platform/headpose/HeadTracking.h"
#include "platform/headpose/SimulatedImu.h"

namespace {

using engine::Math;

// The receiving side's reading of the plugin matrix: z mirrored back, then the rotation.
glm::quat FromPluginMatrix(const std::vector<float>& m) {
    glm::mat3 r;  // r[column][row]
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const bool flip = (row == 2) != (col == 2);
            r[col][row] = flip ? -m[4 * row + col] : m[4 * row + col];
        }
    return glm::quat_cast(r);
}

TEST(HeadTracking, PluginMatrixRoundTripsEngineRotations) {
    const glm::vec3 eulers[] = {{0, 0, 0},     {0, 90, 0}, {0, 180, 0}, {30, 45, 10},
                                {-60, 200, 5}, {89, 0, 0}, {0, 0, 180}, {10, -170, -20}};
    for (const auto& e : eulers) {
        const glm::quat q = Math::FromEuler(e);
        const auto m = platform::HeadTracking::PluginMatrix(q);
        ASSERT_EQ(m.size(), 16u);
        EXPECT_EQ(m[15], 1.0f);
        EXPECT_EQ(m[3], 0.0f);
        EXPECT_LT(Math::Angle(FromPluginMatrix(m), q), 0.01f) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(HeadTracking, PluginFrameIsRightHanded) {
    // A yaw of +90 (turning right in the engine) reads as a turn the other way about y once
    // z is mirrored: element (0,2) of the plugin matrix is the negated engine entry.
    const auto m = platform::HeadTracking::PluginMatrix(Math::FromEuler({0, 90, 0}));
    EXPECT_NEAR(m[2], -1.0f, 1e-6f);
    EXPECT_NEAR(m[8], 1.0f, 1e-6f);
}

glm::quat Sway(double t) { return Math::FromEuler({5, float(40 * std::sin(t)), 0}); }

float YawError(platform::SimulatedImu& imu, double t) {
    const float a = Math::ToEuler(imu.Orientation(t)).y;
    const float b = Math::ToEuler(imu.TrueOrientation(t)).y;
    return Math::DeltaAngle(b, a);
}

TEST(SimulatedImu, WithoutBiasOrNoiseItFollowsTheTrace) {
    platform::SimulatedImu imu(Sway, {});
    // Integrating rates sampled at their instants lags by half a sample: at most half a step
    // times the change of rate (80 deg/s here), 0.2 degrees, and it never accumulates.
    for (double t : {0.5, 3.0, 10.0, 100.0}) EXPECT_NEAR(YawError(imu, t), 0.0f, 0.21f) << t;
}

TEST(SimulatedImu, YawBiasDriftsAtItsRate) {
    platform::SimulatedImu::Settings s;
    s.biasDegreesPerSecond = {0, 0.5f, 0};
    platform::SimulatedImu imu([](double) { return Math::Identity(); }, s);
    EXPECT_NEAR(YawError(imu, 10.0), 5.0f, 0.05f);
    EXPECT_NEAR(YawError(imu, 20.0), 10.0f, 0.05f);
}

TEST(SimulatedImu, NoiseIsRepeatableForASeed) {
    platform::SimulatedImu::Settings s;
    s.noiseDegreesPerSecond = 0.07f;
    platform::SimulatedImu a(Sway, s), b(Sway, s);
    EXPECT_EQ(YawError(a, 5.0), YawError(b, 5.0));
    EXPECT_NE(YawError(a, 6.0), 0.0f);
}

TEST(SimulatedCompass, ReadsTheTrueHeading) {
    platform::SimulatedCompass still([](double) { return Math::FromEuler({0, 300, 0}); }, 0.0f);
    EXPECT_NEAR(still.HeadingDegrees(1.0), 300.0f, 1e-3f);
    platform::SimulatedCompass noisy([](double) { return Math::FromEuler({0, 1, 0}); }, 2.0f);
    for (int i = 0; i < 50; ++i) {
        const float h = noisy.HeadingDegrees(i);
        EXPECT_GE(h, 0.0f);
        EXPECT_LT(h, 360.0f);
    }
}

}  // namespace
