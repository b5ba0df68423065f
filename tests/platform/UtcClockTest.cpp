/*
 * Pins the text forms of a UTC time, the carry between its seconds and nanoseconds, and the manual
 * and system clocks. Times are built through At, so the format and manual clock tests also rely on
 * the carry rule tested in between.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/ManualUtcClock.h"
#include "platform/SystemUtcClock.h"
#include "platform/UtcFormat.h"

namespace platform {
namespace {

UtcTime At(std::int64_t seconds, std::int64_t nanos = 0) {
    return UtcTime::FromParts(seconds, nanos);
}

TEST(UtcFormat, W3CDateKnownAnswers) {
    struct Case {
        UtcTime time;
        const char* withMilliseconds;
        const char* withSeconds;
    };
    // Fractions are cut, not rounded: 123'999'999 ns prints as .123. Nanoseconds count forward
    // even before 1970, so (-1, 500'000'000) is half a second before the epoch and prints as
    // 23:59:59.500.
    const Case cases[] = {
        {At(0), "1970-01-01T00:00:00.000Z", "1970-01-01T00:00:00Z"},
        {At(1797997286, 123'999'999), "2026-12-23T03:41:26.123Z", "2026-12-23T03:41:26Z"},
        {At(951782400, 5'000'000), "2000-02-29T00:00:00.005Z", "2000-02-29T00:00:00Z"},
        {At(2147483647, 999'999'999), "2038-01-19T03:14:07.999Z", "2038-01-19T03:14:07Z"},
        {At(-1, 500'000'000), "1969-12-31T23:59:59.500Z", "1969-12-31T23:59:59Z"},
        {At(253402300799), "9999-12-31T23:59:59.000Z", "9999-12-31T23:59:59Z"},
        {At(4102444800), "2100-01-01T00:00:00.000Z", "2100-01-01T00:00:00Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UtcFormat::W3CDateMilliseconds(c.time), c.withMilliseconds);
        EXPECT_EQ(UtcFormat::W3CDateSeconds(c.time), c.withSeconds);
    }
}

TEST(UtcFormat, UnixSecondsDropTheFractionTowardZero) {
    EXPECT_EQ(UtcFormat::UnixSecondsText(At(1797997286, 999'999'999)), "1797997286");
    EXPECT_EQ(UtcFormat::UnixSecondsText(At(0)), "0");
    EXPECT_EQ(UtcFormat::UnixSecondsText(At(7)), "7");
    // Unlike the date text, which falls back to 23:59:59 for this time, whole Unix seconds cut
    // toward zero. Likewise -3 s plus 1 ns is -2.999999999 s and gives -2.
    EXPECT_EQ(UtcFormat::WholeUnixSeconds(At(-1, 500'000'000)), 0);  // -0.5 s
    EXPECT_EQ(UtcFormat::WholeUnixSeconds(At(-2, 0)), -2);
    EXPECT_EQ(UtcFormat::WholeUnixSeconds(At(-3, 1)), -2);
}

TEST(UtcTime, FromPartsCarriesIntoRange) {
    EXPECT_EQ(At(10, 2'500'000'000), (UtcTime{12, 500'000'000}));
    // A negative part borrows a second, keeping nanoseconds within 0 to 999'999'999.
    EXPECT_EQ(At(10, -1), (UtcTime{9, 999'999'999}));
    EXPECT_EQ(At(0, -1'000'000'000), (UtcTime{-1, 0}));
    EXPECT_DOUBLE_EQ(At(3, 250'000'000).AsSeconds(), 3.25);
}

TEST(ManualUtcClock, SetAndAdvance) {
    ManualUtcClock clock(At(1000));
    const UtcClock& asInterface = clock;
    EXPECT_EQ(asInterface.Now(), At(1000));
    // The steps are exact in binary, so equality holds: 1000 + 1.5 + 0.75 - 2.5 = 999.75, the last
    // step borrowing a second.
    clock.AdvanceSeconds(1.5);
    EXPECT_EQ(clock.Now(), At(1001, 500'000'000));
    clock.AdvanceSeconds(0.75);
    EXPECT_EQ(clock.Now(), At(1002, 250'000'000));
    clock.AdvanceSeconds(-2.5);
    EXPECT_EQ(clock.Now(), At(999, 750'000'000));
    clock.AdvanceNanoseconds(250'000'000);
    EXPECT_EQ(clock.Now(), At(1000));
    clock.SetUnixSeconds(1797997286, 42'000'000);
    EXPECT_EQ(UtcFormat::W3CDateMilliseconds(clock.Now()), "2026-12-23T03:41:26.042Z");
    clock.Set(At(5));
    EXPECT_EQ(clock.Now(), At(5));
}

TEST(SystemUtcClock, FollowsTheSystemClock) {
    const SystemUtcClock clock;
    // Reading whole seconds on both sides of Now allows for a second ticking over during the test.
    const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const UtcTime now = clock.Now();
    const auto after = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    EXPECT_GE(now.unixSeconds, before);
    EXPECT_LE(now.unixSeconds, after);
    EXPECT_GE(now.nanoseconds, 0);
    EXPECT_LT(now.nanoseconds, 1'000'000'000);
}

}  // namespace
}  // namespace platform
