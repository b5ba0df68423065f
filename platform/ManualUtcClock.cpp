/*
 * Holds a time that callers set or step, and rebuilds it through UtcTime::FromParts on each
 * numeric change.
 */
#include "platform/ManualUtcClock.h"

#include <cmath>

namespace platform {

void ManualUtcClock::SetUnixSeconds(std::int64_t seconds, std::int32_t nanoseconds) {
    now_ = UtcTime::FromParts(seconds, nanoseconds);
}

void ManualUtcClock::AdvanceSeconds(double seconds) {
    // NaN and infinity have no integer value to convert to, so they leave the clock unchanged.
    if (!std::isfinite(seconds)) return;
    const double whole = std::trunc(seconds);
    // Both parts carry the step's sign: -1.25 gives -1 second and -250000000 nanoseconds.
    const auto nanos = static_cast<std::int64_t>(std::llround((seconds - whole) * 1e9));
    now_ = UtcTime::FromParts(now_.unixSeconds + static_cast<std::int64_t>(whole),
                              std::int64_t{now_.nanoseconds} + nanos);
}

void ManualUtcClock::AdvanceNanoseconds(std::int64_t nanoseconds) {
    now_ = UtcTime::FromParts(now_.unixSeconds, std::int64_t{now_.nanoseconds} + nanoseconds);
}

}  // namespace platform
