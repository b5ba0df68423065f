/*
 * Runs EmailRule::IsValidEmail over a table of accepted and refused addresses, then over texts at
 * and just past its byte limit. The checks are EXPECTs that print the address, so one wrong row
 * does not hide the rows after it.
 */
#include <gtest/gtest.h>

#include "devservice/EmailRule.h"

namespace devservice {
namespace {

TEST(EmailRule, FollowsTheAppsRule) {
    const struct {
        const char* email;
        bool valid;
    } cases[] = {
        {"a@party.example", true},
        {"42@party.example", true},
        {"ann.lee.x@party.example", true},
        {"ann@10.0.255.1", true},
        {"ann@party.abcdefghijklmnopqrstuvwx", true},  // last label of 24
        {"ann@party.com2", true},
        {"\xD0\xB0\xD0\xBD\xD1\x8F@party.example", true},  // Cyrillic local part
        {"an_n@party.example", true},
        {"", false},
        {"ann@p.example", false},  // one-character label before the last
        {"4@party.example", false},
        {"a+b@party.example", false},
        {"ann@localhost", false},
        {"ann@10.0.256.1", false},
        {"ann@party.abcdefghijklmnopqrstuvwxy", false},  // 25
        {"ann@party.2com", false},
        {"ann@party.example\n", false},
        {"ann@@party.example", false},
        {"\xFF\xFE@party.example", false},  // not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(EmailRule::IsValidEmail(c.email), c.valid) << c.email;
}

TEST(EmailRule, LongTextsAreRefusedBeforeMatching) {
    const std::string domain = "@party.example";
    // Fills the local part so that the whole address is exactly kMaxBytes long: the domain with
    // its @ takes 14 bytes, which leaves kMaxBytes - 14 letters. The limit is inclusive, so one
    // more letter must turn the answer.
    const std::string fits(EmailRule::kMaxBytes - domain.size(), 'a');
    EXPECT_TRUE(EmailRule::IsValidEmail(fits + domain));
    EXPECT_FALSE(EmailRule::IsValidEmail(fits + "a" + domain));
    // Hostile shape within the limit still ends.
    const std::string label(120, 'a');
    EXPECT_FALSE(EmailRule::IsValidEmail("a@" + label + "-." + label + "!"));
}

}  // namespace
}  // namespace devservice
