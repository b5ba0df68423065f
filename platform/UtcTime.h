#pragma once

#include <compare>
#include <cstdint>

namespace platform {

// A point in UTC as Unix time: whole seconds (rounded down) plus the nanoseconds after them,
// so times before 1970 keep a non-negative fraction.
struct UtcTime {
    std::int64_t unixSeconds = 0;
    std::int32_t nanoseconds = 0;  // 0 .. 999'999'999

    static constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

    // Any seconds/nanoseconds pair, carried into range.
    static constexpr UtcTime FromParts(std::int64_t seconds, std::int64_t nanos) {
        seconds += nanos / kNanosecondsPerSecond;
        nanos %= kNanosecondsPerSecond;
        if (nanos < 0) {
            nanos += kNanosecondsPerSecond;
            seconds -= 1;
        }
        return UtcTime{seconds, static_cast<std::int32_t>(nanos)};
    }

    constexpr double AsSeconds() const {
        return static_cast<double>(unixSeconds) + static_cast<double>(nanoseconds) * 1e-9;
    }

    friend constexpr auto operator<=>(const UtcTime&, const UtcTime&) = default;
};

}  // namespace platform
