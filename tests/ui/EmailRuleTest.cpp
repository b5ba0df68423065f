#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/Utils.h"

namespace ui {
namespace {

TEST(EmailRule, CasesOfTheRule) {
    struct Case {
        const char* email;
        bool valid;
    };
    const Case cases[] = {
        // Local part.
        {"a@example.com", true},          // a single ASCII letter
        {"42@example.com", true},         // two digits
        {"ann.lee.x@example.com", true},  // dots between runs
        {"ann_lee-x@example.com", true},
        {"7@example.com", false},        // a single digit
        {"ann+tag@example.com", false},  // a plus sign
        {".ann@example.com", false},
        {"ann..lee@example.com", false},
        {"ann.@example.com", false},
        // Domain.
        {"ann@mail.example.com", true},
        {"ann@e.com", false},       // one-character label
        {"ann@mail.e.com", false},  // one-character label before the last
        {"ann@localhost", false},   // no dot
        {"ann@10.0.0.255", true},   // numeric, each 0 to 255
        {"ann@10.0.0.256", false},  // a number above 255
        {"ann@10.0.0", false},
        {"ann@example.abcdefghijklmnopqrstuvwx", true},    // last label of 24
        {"ann@example.abcdefghijklmnopqrstuvwxy", false},  // last label of 25
        {"ann@example.c0m9", true},                        // last label ends in a digit
        {"ann@example.9com", false},                       // last label starts with a digit
        {"ann@example.c", false},                          // last label of 1
        {"ann@_x.com", false},  // a label must start with a letter or digit
        // The whole text, case-sensitive ASCII where the rule says so.
        {"ann@example.com\n", false},
        {" ann@example.com", false},
        {"ann@example.com ", false},
        {"", false},
        {"@example.com", false},
        {"ann@", false},
        {"ann@@example.com", false},
        {"ANN@EXAMPLE.COM", true},
    };
    for (const Case& c : cases) EXPECT_EQ(Utils::IsValidEmail(c.email), c.valid) << c.email;
}

TEST(EmailRule, WordCharactersOfAnyScript) {
    struct Case {
        const char* email;
        bool valid;
    };
    const Case cases[] = {
        {"jos\xC3\xA9@example.com", true},                       // é: a letter
        {"\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD@example.com", true},  // Cyrillic
        {"\xE5\xB1\xB1\xE7\x94\xB0@example.com", true},          // CJK
        {"\xD9\xA3\xD9\xA4@example.com", true},                  // Arabic-Indic digits (Nd)
        {"e\xCC\x81x@example.com", true},                        // combining acute (Mn)
        {"a\xE2\x80\xBF"
         "b@example.com",
         true},                                           // undertie (Pc)
        {"\xE2\x85\xA0\xE2\x85\xA1@example.com", false},  // Roman numerals (Nl) are not \w
        {"\xC2\xBD\xC2\xBD@example.com", false},          // vulgar fractions (No)
        {"a\xE2\x80\x8B"
         "b@example.com",
         false},                            // zero-width space
        {"ann@ex\xC3\xA9mple.com", true},   // \w after the first character
        {"ann@\xC3\xA9xample.com", false},  // a label starts with ASCII
        {"ann@example.c\xC3\xB3m", false},  // the last label is ASCII
        {"\xC3\xA9@example.com", false},    // a single letter must be ASCII
        {"\xFF\xFE@example.com", false},    // not UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(Utils::IsValidEmail(c.email), c.valid) << c.email;
}

TEST(EmailRule, AbsentValuesAreRejected) {
    EXPECT_FALSE(Utils::IsValidEmail(std::optional<std::string>()));
    EXPECT_FALSE(Utils::IsValidEmail(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(Utils::IsValidEmail(std::optional<std::string>("ann@example.com")));
}

TEST(EmailRule, InputsThatWouldBacktrackForeverHitTheLimitAndAreRejected) {
    // Labels whose split between "[a-zA-Z0-9]+" and "[\w-]+" can be chosen many ways, then a
    // character that fails the whole match.
    std::string labels = "ann@";
    while (labels.size() < 10000) labels += std::string(30, 'a') + ".";
    labels += "!";
    EXPECT_EQ(Utils::CheckEmail(labels), Utils::EmailCheck::kLimitHit);
    EXPECT_FALSE(Utils::IsValidEmail(labels));

    // Plain long inputs finish within the budget either way.
    const std::string longLocal = std::string(10000, 'a') + "@example.com";
    EXPECT_EQ(Utils::CheckEmail(longLocal), Utils::EmailCheck::kAccepted);
    const std::string noAt(10000, 'a');
    EXPECT_EQ(Utils::CheckEmail(noAt), Utils::EmailCheck::kRejected);
}

}  // namespace
}  // namespace ui
