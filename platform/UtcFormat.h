#pragma once

#include <cstdint>
#include <string>

#include "platform/UtcTime.h"

namespace platform {

// Text forms of a UTC time. Sub-second digits are cut, never rounded up into the next second.
class UtcFormat {
  public:
    // "2026-12-23T03:41:26.123Z"
    static std::string W3CDateMilliseconds(UtcTime time);
    // "2026-12-23T03:41:26Z"
    static std::string W3CDateSeconds(UtcTime time);
    // Whole seconds since 1970-01-01T00:00:00Z, fraction dropped toward zero.
    static std::int64_t WholeUnixSeconds(UtcTime time);
    // WholeUnixSeconds in decimal, no leading zeros.
    static std::string UnixSecondsText(UtcTime time);
};

}  // namespace platform
