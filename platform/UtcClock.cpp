#include "platform/UtcClock.h"

namespace platform {

UtcClock::~UtcClock() = default;

}  // namespace platform
