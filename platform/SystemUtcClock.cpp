/*
 * Passes the system clock's whole nanosecond count since the epoch to UtcTime::FromParts, with
 * zero as the seconds.
 */
#include "platform/SystemUtcClock.h"

#include <chrono>

namespace platform {

UtcTime SystemUtcClock::Now() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count();
    return UtcTime::FromParts(0, nanos);
}

}  // namespace platform
