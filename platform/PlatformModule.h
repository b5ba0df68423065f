#pragma once

#include "engine/core/Module.h"

namespace platform {

// What the phone and the outside world provide to a run: head tracking, the Java bridge with
// its desktop stand-ins (which read the head tracking), the URL handler and the advertising
// service, whose callbacks are delivered at the start of the timer step.
class PlatformModule : public engine::Module {
  public:
    std::string_view Name() const override { return "platform"; }
    void Install(engine::Runtime& runtime) const override;
};

}  // namespace platform
