#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace platform {

// The phone's other sensors at one moment, as the engine's input reports them.
struct HeadSensorReading {
    glm::vec3 accelerationG{0.0f, -1.0f, 0.0f};  // device frame, in g
    bool hasHeading = false;
    float headingDegrees = 0.0f;  // magnetic heading [0, 360)
};

// Where the sensor plugin stand-in gets the head's orientation from. Orientations use the
// engine's convention (left-handed, y up, z forward).
class HeadPoseSource {
  public:
    virtual ~HeadPoseSource() = default;
    // The orientation the plugin reports at the given time (seconds of real time).
    virtual glm::quat Orientation(double timeSeconds) = 0;
    // Accelerometer and compass at that time; false when the source has none of its own.
    virtual bool Sensors(double /*timeSeconds*/, HeadSensorReading& /*out*/) { return false; }
    // The head's true orientation where the source knows it (simulations, annotated traces).
    virtual bool Truth(double /*timeSeconds*/, glm::quat& /*out*/) { return false; }
};

}  // namespace platform
