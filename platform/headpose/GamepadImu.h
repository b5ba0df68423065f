#pragma once

#include <glm/vec3.hpp>

#include "platform/headpose/GyroIntegrator.h"
#include "platform/headpose/HeadPoseSource.h"

namespace platform {

// A game controller's gyroscope and accelerometer as the head sensor (held in front of the
// face, or strapped to a viewer). Samples come in the controller's own axes as SDL reports
// them: x right, y up, z towards the player; rates in rad/s counter-clockwise positive,
// acceleration in m/s² with +9.81 up at rest.
class GamepadImu : public HeadPoseSource {
  public:
    static constexpr double kMaxGapSeconds = 0.25;

    void AddGyro(double timeSeconds, const glm::vec3& radiansPerSecond);
    void AddAccelerometer(double timeSeconds, const glm::vec3& metresPerSecondSquared);
    long long Samples() const { return samples_; }
    long long Late() const { return late_; }

    glm::quat Orientation(double) override { return gyro_.Estimate(); }
    bool Sensors(double, HeadSensorReading& out) override;

    // The controller's axes in the head's frame (forward is away from the player).
    static glm::vec3 HeadVector(const glm::vec3& pad) { return {pad.x, pad.y, -pad.z}; }
    static glm::vec3 HeadRate(const glm::vec3& pad) { return -HeadVector(pad); }

  private:
    GyroIntegrator gyro_;
    bool haveGyro_ = false, haveAcceleration_ = false;
    double lastGyro_ = 0;
    glm::vec3 gravityG_{0.0f, -1.0f, 0.0f};
    long long samples_ = 0, late_ = 0;
};

}  // namespace platform
