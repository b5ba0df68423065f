#include "app/PhoneInputSource.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputFrame.h"

namespace app {

using engine::Math;

PhoneInputSource::PhoneInputSource(std::shared_ptr<engine::InputSource> inner, bool gyroPresent,
                                   std::string gamepad, HeadFn head)
    : inner_(std::move(inner)),
      gyroPresent_(gyroPresent),
      gamepad_(std::move(gamepad)),
      head_(std::move(head)) {}

glm::vec3 PhoneInputSource::GravityFor(const engine::Quat& head) {
    const engine::Vec3 e = Math::ToEuler(head);
    // The rig reads pitch as atan(-z / y) and roll as atan(-x / |(y, z)|), in its own signs.
    const float pitch = std::clamp(-Math::DeltaAngle(0.0f, e.x), -89.0f, 89.0f) * Math::kDeg2Rad;
    const float roll = std::clamp(Math::DeltaAngle(0.0f, e.z), -89.0f, 89.0f) * Math::kDeg2Rad;
    return {-std::sin(roll), -std::cos(pitch) * std::cos(roll), std::sin(pitch) * std::cos(roll)};
}

float PhoneInputSource::HeadingFor(const engine::Quat& head) {
    return Math::Repeat(Math::ToEuler(head).y, 360.0f);
}

void PhoneInputSource::Sample(const engine::InputSampleContext& context, engine::InputFrame& out) {
    if (inner_) inner_->Sample(context, out);
    out.gyroPresent = gyroPresent_;
    platform::HeadSensorReading reading;
    if (sensors_ && clock_ && sensors_->Sensors(clock_(), reading)) {
        // A head sensor with its own accelerometer and compass: they are the phone's.
        out.acceleration = reading.accelerationG;
        if (reading.hasHeading) out.magneticHeading = out.trueHeading = reading.headingDegrees;
    } else if (!gyroPresent_ && head_) {
        const engine::Quat head = head_();
        out.acceleration = GravityFor(head);
        out.magneticHeading = out.trueHeading = HeadingFor(head);
    }
    // A phone lying flat on the table reads 1 g straight down.
    if (out.acceleration == glm::vec3(0.0f)) out.acceleration = {0.0f, -1.0f, 0.0f};
    if (!gamepad_.empty() && std::find(out.joystickNames.begin(), out.joystickNames.end(),
                                       gamepad_) == out.joystickNames.end())
        out.joystickNames.push_back(gamepad_);
}

}  // namespace app
