#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/input/InputSource.h"
#include "platform/headpose/HeadPoseSource.h"

namespace app {

// The desktop as a phone: whatever the wrapped source reads, plus a gyroscope unless the run
// asked for none (its readings come through the head sensor stand-in) and a simulated joystick.
// A phone without a gyroscope still has an accelerometer and a compass: given the viewer's
// head, they read what that head's tilt and heading would make them read, so the head keeps
// following the viewer on the no-gyroscope path.
class PhoneInputSource : public engine::InputSource {
  public:
    using HeadFn = std::function<engine::Quat()>;

    PhoneInputSource(std::shared_ptr<engine::InputSource> inner, bool gyroPresent,
                     std::string gamepad, HeadFn head = {});
    void Sample(const engine::InputSampleContext& context, engine::InputFrame& out) override;
    // A head sensor with an accelerometer and compass of its own feeds them in, read at the
    // clock's time, as a phone's would.
    void SetHeadSensors(std::shared_ptr<platform::HeadPoseSource> sensors,
                        std::function<double()> clock) {
        sensors_ = std::move(sensors);
        clock_ = std::move(clock);
    }

    // The accelerometer reading (in g, device frame) whose pitch and roll are the head's.
    static glm::vec3 GravityFor(const engine::Quat& head);
    // The compass heading (degrees in [0, 360)) that is the head's yaw.
    static float HeadingFor(const engine::Quat& head);

  private:
    std::shared_ptr<engine::InputSource> inner_;
    bool gyroPresent_;
    std::string gamepad_;
    HeadFn head_;
    std::shared_ptr<platform::HeadPoseSource> sensors_;
    std::function<double()> clock_;
};

}  // namespace app
