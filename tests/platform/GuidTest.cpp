/*
 * Checks random GUIDs made by the default generator, from fixed bytes and by failing generators,
 * and the parsing and printing of their text. Fixed input makes the stamped bits visible: byte 6
 * gets 4 as its high half and byte 8 gets 10 as its top two bits, while the other bits pass
 * through.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/Guid.h"

namespace platform {
namespace {

TEST(Guid, RandomTextIsLowerCaseVersion4Rfc4122) {
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::optional<std::string> text = Guid::NewText();
        ASSERT_TRUE(text.has_value());
        ASSERT_TRUE(std::regex_match(*text, form)) << *text;
        seen.insert(*text);
    }
    // A repeated text would leave the set smaller than the number of draws.
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Guid, StampsVersionAndVariantOverTheRandomBits) {
    Guid::Bytes ones;
    ones.fill(0xff);
    EXPECT_EQ(Guid::FromRandomBytes(ones).ToString(), "ffffffff-ffff-4fff-bfff-ffffffffffff");
    EXPECT_EQ(Guid::FromRandomBytes(Guid::Bytes{}).ToString(),
              "00000000-0000-4000-8000-000000000000");
    const Guid::Bytes counting = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                  0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    // 66 becomes 46, while 88 stays, because its top bits are already 10.
    EXPECT_EQ(Guid::FromRandomBytes(counting).ToString(), "00112233-4455-4677-8899-aabbccddeeff");
}

TEST(Guid, FailingOrEmptyGeneratorIsReportedAsNoValue) {
    EXPECT_EQ(Guid::NewRandom(Guid::RandomFill{}), std::nullopt);
    EXPECT_EQ(Guid::NewRandom([](std::span<std::uint8_t>) { return false; }), std::nullopt);
    // An int is thrown, so a handler for std::exception alone would let it escape.
    EXPECT_EQ(Guid::NewRandom([](std::span<std::uint8_t>) -> bool { throw 1; }), std::nullopt);
    const auto fixed = Guid::NewRandom([](std::span<std::uint8_t> out) {
        for (auto& b : out) b = 0xab;
        return true;
    });
    ASSERT_TRUE(fixed.has_value());
    EXPECT_EQ(fixed->ToString(), "abababab-abab-4bab-abab-abababababab");
}

TEST(Guid, ParseAndEmpty) {
    const auto g = Guid::Parse("1F0C2A9E-6b3d-4c1e-9a77-0d5e8f3b2c41");
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->ToString(), "1f0c2a9e-6b3d-4c1e-9a77-0d5e8f3b2c41");
    EXPECT_FALSE(g->IsEmpty());
    EXPECT_TRUE(Guid().IsEmpty());
    EXPECT_EQ(Guid().ToString(), "00000000-0000-0000-0000-000000000000");
    // The braced text has 36 characters, like a proper one, so a length check alone would accept
    // it.
    for (const char* bad :
         {"", "1f0c2a9e6b3d4c1e9a770d5e8f3b2c41", "1f0c2a9e-6b3d-4c1e-9a77-0d5e8f3b2c4",
          "1f0c2a9e-6b3d-4c1e-9a77-0d5e8f3b2c411", "1f0c2a9e-6b3d-4c1e-9a77_0d5e8f3b2c41",
          "1f0c2a9g-6b3d-4c1e-9a77-0d5e8f3b2c41", "{1f0c2a9e-6b3d-4c1e-9a77-0d5e8f3b2c}"})
        EXPECT_EQ(Guid::Parse(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace platform
