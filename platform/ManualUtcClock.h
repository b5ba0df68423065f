#pragma once

#include <cstdint>

#include "platform/UtcClock.h"

namespace platform {

// A clock that only moves when told to; for tests and repeatable runs.
class ManualUtcClock final : public UtcClock {
  public:
    explicit ManualUtcClock(UtcTime start = {}) : now_(start) {}

    UtcTime Now() const override { return now_; }

    void Set(UtcTime time) { now_ = time; }
    void SetUnixSeconds(std::int64_t seconds, std::int32_t nanoseconds = 0);
    // Negative steps move the clock back.
    void AdvanceSeconds(double seconds);
    void AdvanceNanoseconds(std::int64_t nanoseconds);

  private:
    UtcTime now_;
};

}  // namespace platform
