#pragma once

#include "platform/UtcTime.h"

namespace platform {

// Source of the current UTC time, injected wherever wall-clock time reaches data or the wire.
class UtcClock {
  public:
    virtual ~UtcClock();
    virtual UtcTime Now() const = 0;
};

}  // namespace platform
