#pragma once

#include <memory>

#include "engine/input/InputSource.h"

namespace app {

// The desktop as a phone: whatever the wrapped source reads, plus a gyroscope unless the run
// asked for none (its readings come through the head sensor stand-in) and a simulated joystick.
class PhoneInputSource : public engine::InputSource {
  public:
    PhoneInputSource(std::shared_ptr<engine::InputSource> inner, bool gyroPresent,
                     std::string gamepad);
    void Sample(const engine::InputSampleContext& context, engine::InputFrame& out) override;

  private:
    std::shared_ptr<engine::InputSource> inner_;
    bool gyroPresent_;
    std::string gamepad_;
};

}  // namespace app
