/*
 * Checks how NumberText::Parse reads numbers from text: the strict default, the lenient form, the
 * finite rule, the limits of the target type and independence from the process locale. A parse
 * gives a result that holds either the value or an error message, and the tests look at both
 * sides.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "engine/core/NumberText.h"

using engine::NumberText;

namespace {

TEST(NumberTextTest, WholeTextIsTheNumber) {
    struct Case {
        const char* text;
        bool ok;
        double value;       // when ok
        const char* error;  // a part of the message, when not
    };
    const Case cases[] = {
        {"1.5", true, 1.5, ""},
        {"-0.25", true, -0.25, ""},
        {"1e3", true, 1000, ""},
        {"", false, 0, "no number in ''"},
        {"12abc", false, 0, "'12abc' is not a number"},
        {"1,5", false, 0, "'1,5' is not a number"},
        {" 1", false, 0, "not a number"},
        {"+1", false, 0, "not a number"},
        {"0x10", false, 0, "not a number"},
        {"1e999", false, 0, "'1e999' is out of range"},
        {"inf", false, 0, "'inf' is not a finite number"},
        {"nan", false, 0, "not a finite number"},
    };
    for (const Case& c : cases) {
        const auto r = NumberText::Parse<double>(c.text);
        EXPECT_EQ(r.IsOk(), c.ok) << c.text;
        // The value is read only when the parse succeeded; a wrong failure is already reported by
        // the check above.
        if (c.ok && r) {
            EXPECT_EQ(*r, c.value) << c.text;
        }
        if (!c.ok) {
            EXPECT_NE(r.Error().find(c.error), std::string::npos) << r.Error();
        }
    }
}

TEST(NumberTextTest, IntegersKeepToTheirType) {
    EXPECT_EQ(NumberText::Parse<int>("-42").ValueOr(0), -42);
    EXPECT_EQ(NumberText::Parse<int>("2147483647").ValueOr(0), 2147483647);
    // One above the largest 32-bit int is reported as out of range, not wrapped to a negative
    // value.
    EXPECT_NE(NumberText::Parse<int>("2147483648").Error().find("out of range"), std::string::npos);
    // A fraction is refused, not cut down to 1.
    EXPECT_FALSE(NumberText::Parse<int>("1.5"));
    EXPECT_FALSE(NumberText::Parse<unsigned>("-1"));
    EXPECT_EQ(NumberText::Parse<long long>("-9000000000").ValueOr(0), -9000000000LL);
}

TEST(NumberTextTest, LenientFormTakesSpacesAndOnePlus) {
    const NumberText::Form lenient{.lenient = true};
    EXPECT_EQ(NumberText::Parse<float>(" +2.5\t", lenient).ValueOr(0), 2.5f);
    EXPECT_EQ(NumberText::Parse<int>(" 7 ", lenient).ValueOr(0), 7);
    EXPECT_EQ(NumberText::Parse<int>("-7", lenient).ValueOr(0), -7);
    // After the one plus no second sign may follow, and the spaces allowed are those around the
    // number, so "7 8" fails too.
    EXPECT_FALSE(NumberText::Parse<int>("+-7", lenient));
    EXPECT_FALSE(NumberText::Parse<int>("++7", lenient));
    EXPECT_FALSE(NumberText::Parse<int>("  ", lenient));
    EXPECT_FALSE(NumberText::Parse<int>("7 8", lenient));
}

TEST(NumberTextTest, InfiniteOnlyWhenAskedFor) {
    const auto r = NumberText::Parse<float>("inf", {.finite = false});
    ASSERT_TRUE(r) << r.Error();
    EXPECT_TRUE(std::isinf(*r));
}

TEST(NumberTextTest, ProcessLocaleDoesNotChangeTheDecimalPoint) {
    // A locale with a decimal comma, where one is installed; C.UTF-8 otherwise still checks
    // that setting a locale changes nothing.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // The old name was copied into a string because a later setlocale call may overwrite the text
    // it returned.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "C.UTF-8");
    const auto dot = NumberText::Parse<double>("1.5");
    const auto comma = NumberText::Parse<double>("1,5");
    // The locale belongs to the whole process, so it is put back before the checks and later tests
    // do not inherit it.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(dot.ValueOr(0), 1.5);
    EXPECT_FALSE(comma);
}

TEST(NumberTextTest, LongTextIsCutShortInTheMessage) {
    const std::string text(200, '9');
    const auto r = NumberText::Parse<int>(text + "x");
    ASSERT_FALSE(r);
    // The input has 201 characters, so a message under 80 cannot quote it whole.
    EXPECT_LT(r.Error().size(), 80u);
}

}  // namespace
