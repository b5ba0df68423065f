/*
 * Turns a UTC time into W3C date text or whole Unix seconds. For the text, ToCivil splits the time
 * into calendar fields and Format prints them, cutting fractions off without rounding. Times
 * before 1970 take extra care in both paths, because the seconds are floored for the calendar but
 * cut toward zero for the Unix count.
 */
#include "platform/UtcFormat.h"

#include <cstdio>

namespace platform {

namespace {

struct CivilTime {
    std::int64_t year;
    int month, day, hour, minute, second, millisecond;
};

// Rounds down, where C++ division rounds toward zero: -1 / 86400 is 0, but that second belongs to
// day -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 to proleptic Gregorian date (H. Hinnant's civil_from_days).
CivilTime ToCivil(UtcTime time) {
    // For -1 second this gives day -1 and second 86399, which is 23:59:59.
    const std::int64_t days = FloorDiv(time.unixSeconds, 86400);
    const std::int64_t secondOfDay = time.unixSeconds - days * 86400;
    // Counts days from 1 March of year 0, so a leap day falls at the end of its year. Day 0 gives
    // era 4, yoe 369, doy 306 and mp 10, which come out as 1 January 1970.
    const std::int64_t z = days + 719468;
    // The calendar repeats every 400 years, which are 146097 days.
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 10 and 11 are January and February.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February still belong to the March-based year before, hence the added 1.
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return CivilTime{year,
                     static_cast<int>(month),
                     static_cast<int>(day),
                     static_cast<int>(secondOfDay / 3600),
                     static_cast<int>(secondOfDay / 60 % 60),
                     static_cast<int>(secondOfDay % 60),
                     static_cast<int>(time.nanoseconds / 1'000'000)};
}

std::string Format(UtcTime time, bool withMilliseconds) {
    const CivilTime c = ToCivil(time);
    char buffer[64];
    const int n =
        withMilliseconds
            ? std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ",
                            static_cast<long long>(c.year), c.month, c.day, c.hour, c.minute,
                            c.second, c.millisecond)
            : std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02d:%02d:%02dZ",
                            static_cast<long long>(c.year), c.month, c.day, c.hour, c.minute,
                            c.second);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::string UtcFormat::W3CDateMilliseconds(UtcTime time) { return Format(time, true); }

std::string UtcFormat::W3CDateSeconds(UtcTime time) { return Format(time, false); }

// Cuts toward zero. Half a second before the epoch is held as -1 second plus 500000000 nanoseconds
// and gives 0, not -1.
std::int64_t UtcFormat::WholeUnixSeconds(UtcTime time) {
    if (time.unixSeconds < 0 && time.nanoseconds > 0) return time.unixSeconds + 1;
    return time.unixSeconds;
}

std::string UtcFormat::UnixSecondsText(UtcTime time) {
    return std::to_string(WholeUnixSeconds(time));
}

}  // namespace platform
