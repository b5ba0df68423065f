#pragma once

#include <glm/vec3.hpp>

namespace platform {

// A magnetic heading from a raw magnetometer, corrected for the head's tilt with the
// accelerometer, the way a phone's compass reports it.
class TiltCompass {
  public:
    // gravityG: the engine's accelerometer reading (points down, in g); field: the magnetometer
    // in the same head frame (any unit). Degrees in [0, 360), turning right counts up; false
    // when either vector is too small or they are parallel.
    static bool Heading(const glm::vec3& gravityG, const glm::vec3& field, float& degrees);
};

}  // namespace platform
