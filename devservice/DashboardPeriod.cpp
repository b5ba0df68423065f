/*
 * Turns a zone name, a period kind and an optional last day into a run of consecutive local days,
 * each with its UTC bounds as text. Make checks the zone, then the kind, then the date, and the
 * first failure ends it. Counting is done in local days and each midnight is converted by itself,
 * so a day of 23 or 25 hours still gets the right bounds.
 */
#include "devservice/DashboardPeriod.h"

#include <date/tz.h>

#include <charconv>
#include <cstdio>

#include "engine/core/NumberText.h"

namespace devservice {

namespace {

const date::time_zone* FindZone(const std::string& name) {
    if (name.empty() || name.size() > 64) return nullptr;
    // The library reports an unknown zone by throwing; it stops here.
    try {
        return date::locate_zone(name);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string UtcText(date::sys_seconds t) {
    const auto day = date::floor<date::days>(t);
    const date::year_month_day ymd{day};
    const date::hh_mm_ss<std::chrono::seconds> time{t - day};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.000Z",
                  static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buffer;
}

std::string DayText(date::local_days day) {
    const date::year_month_day ymd{day};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buffer;
}

// The parts are cut at fixed offsets, so "2026-12-24" gives 2026, 12 and 24, while "2026-1-5"
// already fails on its length.
std::optional<date::local_days> ParseDay(const std::string& text) {
    int parts[3] = {};
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const size_t offsets[3][2] = {{0, 4}, {5, 2}, {8, 2}};
    for (int i = 0; i < 3; ++i) {
        const engine::Result<int> n =
            engine::NumberText::Parse<int>(text.substr(offsets[i][0], offsets[i][1]));
        if (!n) return std::nullopt;
        parts[i] = *n;
    }
    const date::year_month_day ymd{date::year{parts[0]}, date::month{unsigned(parts[1])},
                                   date::day{unsigned(parts[2])}};
    // A date such as 2026-02-30 passes the number parsing and is refused here by ok().
    if (!ymd.ok() || parts[0] < 1970 || parts[0] > 9999) return std::nullopt;
    return date::local_days{ymd};
}

}  // namespace

bool DashboardPeriod::KnownZone(const std::string& timeZone) {
    return FindZone(timeZone) != nullptr;
}

engine::Result<DashboardPeriod> DashboardPeriod::Make(const std::string& timeZone,
                                                      const std::string& kind,
                                                      const std::string& lastDay,
                                                      std::int64_t nowUnixSeconds) {
    const date::time_zone* zone = FindZone(timeZone);
    if (zone == nullptr) return engine::Status::Failure("unknown time zone");
    int count = 0;
    if (kind == "day")
        count = 1;
    else if (kind == "week")
        count = 7;
    else if (kind == "month")
        count = 30;
    if (count == 0) return engine::Status::Failure("the period is day, week or month");
    date::local_days last;
    if (lastDay.empty()) {
        // The instant is moved to local time before it is cut to a day; cutting first would give
        // the UTC day, which can differ from the operator's.
        const date::sys_seconds now{std::chrono::seconds(nowUnixSeconds)};
        last = date::floor<date::days>(zone->to_local(now));
    } else if (auto parsed = ParseDay(lastDay)) {
        last = *parsed;
    } else {
        return engine::Status::Failure("the date is yyyy-mm-dd");
    }
    DashboardPeriod period;
    period.kind_ = kind;
    period.timeZone_ = timeZone;
    // A local midnight that a clock change skips or repeats maps to its earliest instant.
    auto startOf = [&](date::local_days d) {
        return zone->to_sys(date::local_seconds{d}, date::choose::earliest);
    };
    // Oldest day first, as Start() reads the front and End() the back: a week ending 2026-12-24
    // begins with 2026-12-18.
    for (int i = count - 1; i >= 0; --i) {
        const date::local_days d = last - date::days{i};
        // A day's end is computed just as the next day's start, so neighbours meet without gap or
        // overlap. In Europe/Berlin, 2026-03-29 runs from 2026-03-28T23:00 to 2026-03-29T22:00
        // UTC, 23 hours.
        period.days_.push_back(
            Day{DayText(d), UtcText(startOf(d)), UtcText(startOf(d + date::days{1}))});
    }
    return period;
}

}  // namespace devservice
