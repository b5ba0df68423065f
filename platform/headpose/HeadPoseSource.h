#pragma once

#include <glm/gtc/quaternion.hpp>

namespace platform {

// Where the sensor plugin stand-in gets the head's orientation from. Orientations use the
// engine's convention (left-handed, y up, z forward).
class HeadPoseSource {
  public:
    virtual ~HeadPoseSource() = default;
    // The orientation the plugin reports at the given time (seconds of real time).
    virtual glm::quat Orientation(double timeSeconds) = 0;
};

}  // namespace platform
