#pragma once

#include "platform/UtcClock.h"

namespace platform {

// The operating system's wall clock.
class SystemUtcClock final : public UtcClock {
  public:
    UtcTime Now() const override;
};

}  // namespace platform
