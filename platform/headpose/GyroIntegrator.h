#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace platform {

// A phone's orientation as its own filter keeps it: each gyroscope sample turns the estimate by
// rate x interval in the head's frame. No fusion with the other sensors: drift is left to the
// rig, as on the phone.
class GyroIntegrator {
  public:
    explicit GyroIntegrator(const glm::quat& start = glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
        : estimate_(start) {}

    // Rate in rad/s in the head frame (engine convention), held for `seconds`.
    void Add(const glm::vec3& rateRadiansPerSecond, double seconds);
    const glm::quat& Estimate() const { return estimate_; }
    void Reset(const glm::quat& q) { estimate_ = q; }

    // Body-frame rotation vector (radians) taking a to b: b = a * Exp(v).
    static glm::vec3 BodyRotation(const glm::quat& a, const glm::quat& b);
    static glm::quat Exp(const glm::vec3& rotationVector);

  private:
    glm::quat estimate_;
};

}  // namespace platform
