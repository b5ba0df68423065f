#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace platform {

// One sensor sample of a recorded trace, in the head frame (x right, y up, z forward; rates
// positive as the engine turns: yaw right, pitch down, roll left).
struct ImuSample {
    double timeSeconds = 0;
    glm::vec3 gyroRadiansPerSecond{0.0f};
    bool hasAcceleration = false;
    glm::vec3 accelerationMs2{0.0f};  // what the sensor reads: +9.81 up at rest
    bool hasHeading = false;
    float headingDegrees = 0;
    bool hasField = false;
    glm::vec3 field{0.0f};  // raw magnetometer, any unit
    bool hasTruth = false;
    glm::quat truth{1.0f, 0.0f, 0.0f, 0.0f};  // the head's true orientation
};

// A sensor trace as a CSV file with a header row naming its columns (any order; lines starting
// with '#' are comments):
//   time_s                                   seconds, increasing
//   gyro_x_rad_s gyro_y_rad_s gyro_z_rad_s   or gyro_x_deg_s ... in degrees per second
//   acc_x_m_s2 acc_y_m_s2 acc_z_m_s2         optional
//   heading_deg | mag_x_ut mag_y_ut mag_z_ut optional compass: a heading or a raw field
//   true_w true_x true_y true_z              optional true orientation
class ImuTrace {
  public:
    std::vector<ImuSample> samples;
    bool hasAcceleration = false, hasHeading = false, hasField = false, hasTruth = false;

    // Errors name the source and the line: "trace.csv: row 12: gyro_y_rad_s is not a number".
    static engine::Result<ImuTrace> Parse(std::string_view text, const std::string& name);
    static engine::Result<ImuTrace> Load(const std::string& path);
};

}  // namespace platform
