#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "platform/headpose/GamepadImu.h"

namespace {

using engine::Math;

// Samples injected as SDL hands them over: controller axes, counter-clockwise positive.
TEST(GamepadImu, TurnsTheHeadTheWayTheControllerTurns) {
    platform::GamepadImu pad;
    // Turning right is clockwise seen from above: a negative rate about the controller's up.
    for (int i = 0; i <= 100; ++i) pad.AddGyro(i * 0.005, {0.0f, -1.0f, 0.0f});
    EXPECT_NEAR(Math::DeltaAngle(0.0f, Math::ToEuler(pad.Orientation(0)).y), 0.5f * 57.29578f,
                0.01f);
    // Tipping the far end down is a negative rate about its right: the head looks down.
    platform::GamepadImu nod;
    for (int i = 0; i <= 100; ++i) nod.AddGyro(i * 0.005, {-0.5f, 0.0f, 0.0f});
    EXPECT_NEAR(Math::DeltaAngle(0.0f, Math::ToEuler(nod.Orientation(0)).x), 0.25f * 57.29578f,
                0.01f);
}

TEST(GamepadImu, LateAndBrokenSamplesAreDroppedAndGravityFeedsTheInput) {
    platform::GamepadImu pad;
    platform::HeadSensorReading r;
    EXPECT_FALSE(pad.Sensors(0, r));
    pad.AddGyro(1.0, {0, -1, 0});
    pad.AddGyro(0.5, {0, -50, 0});
    pad.AddGyro(1.0, {0, -50, 0});
    pad.AddGyro(1.01, {0, std::nanf(""), 0});
    EXPECT_EQ(pad.Late(), 2);
    EXPECT_EQ(pad.Samples(), 1);
    EXPECT_LT(Math::Angle(pad.Orientation(0), Math::Identity()), 0.1f);
    pad.AddAccelerometer(1.0, {0.0f, 9.80665f, 0.0f});
    ASSERT_TRUE(pad.Sensors(0, r));
    EXPECT_NEAR(r.accelerationG.y, -1.0f, 1e-5f);
}

}  // namespace
