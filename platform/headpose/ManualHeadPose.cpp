/*
 * Builds the head rotation from angles in degrees, pitch first as FromEuler is given them, and
 * keeps yaw and pitch for reading back.
 */
#include "platform/headpose/ManualHeadPose.h"

#include "engine/core/Math.h"

namespace platform {

void ManualHeadPose::SetYawPitchRoll(float yawDegrees, float pitchDegrees, float rollDegrees) {
    yaw_ = yawDegrees;
    pitch_ = pitchDegrees;
    rotation_ = engine::Math::FromEuler(glm::vec3(pitchDegrees, yawDegrees, rollDegrees));
}

}  // namespace platform
