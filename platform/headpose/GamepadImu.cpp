/*
 * Feeds controller gyroscope samples into the orientation estimate and keeps the latest
 * acceleration, both turned into the head's axes.
 */
#include "platform/headpose/GamepadImu.h"

#include <cmath>

#include "platform/headpose/TraceImu.h"

namespace platform {

void GamepadImu::AddGyro(double t, const glm::vec3& rate) {
    if (haveGyro_ && !(t > lastGyro_)) {
        ++late_;
        return;
    }
    if (!std::isfinite(rate.x) || !std::isfinite(rate.y) || !std::isfinite(rate.z)) return;
    // The first sample only sets the clock. A gap above 0.25 s adds no turn, but lastGyro_ still
    // moves on.
    if (haveGyro_ && t - lastGyro_ <= kMaxGapSeconds) gyro_.Add(HeadRate(rate), t - lastGyro_);
    haveGyro_ = true;
    lastGyro_ = t;
    ++samples_;
}

void GamepadImu::AddAccelerometer(double, const glm::vec3& a) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) return;
    haveAcceleration_ = true;
    gravityG_ = -HeadVector(a) / TraceImu::kStandardGravity;
}

bool GamepadImu::Sensors(double, HeadSensorReading& out) {
    if (!haveAcceleration_) return false;
    out.accelerationG = gravityG_;
    return true;
}

}  // namespace platform
