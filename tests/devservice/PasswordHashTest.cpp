/*
 * Makes password records and checks that Verify accepts the right password for its own record
 * alone, and refuses damaged records instead of failing on them.
 */
#include <gtest/gtest.h>

#include "devservice/PasswordHash.h"

namespace devservice {
namespace {

TEST(PasswordHash, VerifiesOnlyTheSamePasswordAndSaltsEachRecord) {
    const auto a = PasswordHash::Make("right-pass", PasswordHash::kMinIterations);
    const auto b = PasswordHash::Make("right-pass", PasswordHash::kMinIterations);
    ASSERT_TRUE(a && b);
    // The same password gives two different records, so equal passwords cannot be spotted by
    // comparing them.
    EXPECT_NE(*a, *b);
    EXPECT_EQ(a->find("right-pass"), std::string::npos);
    EXPECT_TRUE(PasswordHash::Verify("right-pass", *a));
    EXPECT_FALSE(PasswordHash::Verify("right-pasS", *a));
    EXPECT_FALSE(PasswordHash::Verify("right-pass", PasswordHash::Decoy()));
}

TEST(PasswordHash, MalformedRecordsNeverMatch) {
    const std::string good = *PasswordHash::Make("pw-123456", PasswordHash::kMinIterations);
    const size_t lastSep = good.rfind('$');
    // The prefix pbkdf2-sha256$ is 14 characters long, so find('$', 14) lands on the separator
    // after the iteration count, and that record keeps its other fields with a count of 0.
    for (const std::string& record :
         {std::string(), std::string("pw-123456"), "md5$1000$" + good.substr(lastSep + 1),
          good.substr(0, lastSep), "pbkdf2-sha256$0$" + good.substr(good.find('$', 14) + 1),
          good + "$extra"}) {
        EXPECT_FALSE(PasswordHash::Verify("pw-123456", record)) << record;
    }
    EXPECT_FALSE(PasswordHash::Make("pw", 10));
}

}  // namespace
}  // namespace devservice
