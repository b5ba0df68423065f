#pragma once

#include "platform/headpose/HeadPoseSource.h"

namespace platform {

// A head turned by hand: mouse look in a window, a viewer script headless, or a test.
class ManualHeadPose : public HeadPoseSource {
  public:
    glm::quat Orientation(double) override { return rotation_; }
    // A head set by hand is its own truth.
    bool Truth(double, glm::quat& out) override {
        out = rotation_;
        return true;
    }

    void SetRotation(const glm::quat& rotation) { rotation_ = rotation; }
    // Degrees: yaw about up, pitch about right (positive looks down), roll about forward.
    void SetYawPitchRoll(float yawDegrees, float pitchDegrees, float rollDegrees = 0.0f);
    float Yaw() const { return yaw_; }
    float Pitch() const { return pitch_; }

  private:
    glm::quat rotation_{1, 0, 0, 0};
    float yaw_ = 0, pitch_ = 0;
};

}  // namespace platform
