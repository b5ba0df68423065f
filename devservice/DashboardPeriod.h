#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace devservice {

// The local days a dashboard view covers, in the operator's IANA time zone, each with its
// bounds as UTC texts in the events' own "yyyy-MM-ddTHH:mm:ss.fffZ" form so that a text
// comparison in SQL orders them.
class DashboardPeriod {
  public:
    struct Day {
        std::string label;     // local date, "2026-12-24"
        std::string utcStart;  // inclusive
        std::string utcEnd;    // exclusive
    };

    // `kind` is "day", "week" (7 days) or "month" (30 days) ending on `lastDay` (a local
    // "yyyy-mm-dd"; empty means the local day of `nowUnixSeconds`). A failure for an unknown
    // zone, kind or date.
    static engine::Result<DashboardPeriod> Make(const std::string& timeZone,
                                                const std::string& kind, const std::string& lastDay,
                                                std::int64_t nowUnixSeconds);
    // Whether the zone names one the system knows.
    static bool KnownZone(const std::string& timeZone);

    const std::vector<Day>& Days() const { return days_; }
    const std::string& Start() const { return days_.front().utcStart; }
    const std::string& End() const { return days_.back().utcEnd; }
    const std::string& Kind() const { return kind_; }
    const std::string& TimeZone() const { return timeZone_; }
    const std::string& LastDay() const { return days_.back().label; }

  private:
    std::vector<Day> days_;
    std::string kind_;
    std::string timeZone_;
};

}  // namespace devservice
