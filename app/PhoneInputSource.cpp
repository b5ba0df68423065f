#include "app/PhoneInputSource.h"

#include <algorithm>

#include "engine/input/InputFrame.h"

namespace app {

PhoneInputSource::PhoneInputSource(std::shared_ptr<engine::InputSource> inner, bool gyroPresent,
                                   std::string gamepad)
    : inner_(std::move(inner)), gyroPresent_(gyroPresent), gamepad_(std::move(gamepad)) {}

void PhoneInputSource::Sample(const engine::InputSampleContext& context, engine::InputFrame& out) {
    if (inner_) inner_->Sample(context, out);
    out.gyroPresent = gyroPresent_;
    // A phone lying flat on the table reads 1 g straight down.
    if (out.acceleration == glm::vec3(0.0f)) out.acceleration = {0.0f, -1.0f, 0.0f};
    if (!gamepad_.empty() && std::find(out.joystickNames.begin(), out.joystickNames.end(),
                                       gamepad_) == out.joystickNames.end())
        out.joystickNames.push_back(gamepad_);
}

}  // namespace app
