#pragma once

#include <glm/vec3.hpp>
#include <string_view>

namespace platform {

// One line of a phone's sensor stream, as the common Android sensor-streaming apps send it:
// a timestamp in seconds, then for each sensor its type number and x, y, z
// ("t, 3, ax, ay, az, 4, gx, gy, gz, 5, mx, my, mz"): 3 accelerometer (m/s²), 4 gyroscope
// (rad/s), 5 magnetometer (µT), all in the phone's own axes. Other sensor types are skipped.
class UdpImuLine {
  public:
    static constexpr int kAccelerometer = 3, kGyroscope = 4, kMagnetometer = 5;

    double timeSeconds = 0;
    bool hasAcceleration = false, hasGyro = false, hasField = false;
    glm::vec3 acceleration{0.0f}, gyro{0.0f}, field{0.0f};

    // False for a line cut short, with a field that is not a number, or naming no sensor we
    // read; `why` then points at a static text. Allocates nothing.
    static bool Parse(std::string_view line, UdpImuLine& out, const char*& why);
};

}  // namespace platform
