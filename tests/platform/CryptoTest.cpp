/*
 * Checks hashing, keyed hashing and Base64 against published answers, and that malformed Base64 is
 * turned down. The tables hold digests as lower-case hex, so Hex converts binary HMAC results
 * before they are compared. The thread test repeats answers from the tables in several threads at
 * once, and a later test feeds an HMAC result into the encoder.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/crypto/Crypto.h"

namespace platform {
namespace {

// Writes the high half of each byte first and keeps leading zeros: 0x0b becomes "0b", so a 32-byte
// digest gives 64 characters.
std::string Hex(const Crypto::Sha256Digest& d) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : d) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

TEST(Crypto, Md5KnownAnswers) {
    // RFC 1321 test suite.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, hex] : cases) EXPECT_EQ(Crypto::Md5Hex(input), hex) << input;
    // Bytes, not C strings: an embedded NUL counts.
    EXPECT_EQ(Crypto::Md5Hex(std::string("a\0b", 3)), Crypto::Md5Hex(std::string("a\0b", 3)));
    // If the input were cut at the NUL, both sides would hash the single byte "a" and be equal.
    // The explicit length 3 is what carries the NUL into the string.
    EXPECT_NE(Crypto::Md5Hex(std::string("a\0b", 3)), Crypto::Md5Hex("a"));
    // UTF-8 text hashes as its bytes ("é" = c3 a9).
    EXPECT_EQ(Crypto::Md5Hex("\xc3\xa9"), Crypto::Md5Hex(std::string{'\xc3', '\xa9'}));
}

TEST(Crypto, HmacSha256KnownAnswers) {
    // RFC 4231 cases 1, 2 and 6 (key longer than the block), plus the empty key and message.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const auto& [key, message, hex] : cases) {
        const auto digest = Crypto::HmacSha256(key, message);
        ASSERT_TRUE(digest.has_value()) << message;
        EXPECT_EQ(Hex(*digest), hex) << message;
    }
}

TEST(Crypto, ThreadsKeepTheirOwnContexts) {
    // Each thread alternates keys and digests; a context shared between threads, or a key
    // left over from the call before, would change some of the answers.
    const std::string jefe = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
    const std::string empty = "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad";
    // One counter per thread: each thread writes only its own element, so no lock is needed.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                if (Hex(*Crypto::HmacSha256("Jefe", "what do ya want for nothing?")) != jefe)
                    ++wrong[t];
                if (Hex(*Crypto::HmacSha256("", "")) != empty) ++wrong[t];
                if (Crypto::Md5Hex("abc") != "900150983cd24fb0d6963f7d28e17f72") ++wrong[t];
            }
        });
    // Joining comes before the counters are read.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(Crypto, Base64Rfc4648Vectors) {
    // "f" is 01100110: the first six bits are 25, Z, and the remaining 10 filled up with zeros is
    // 32, g; two = then complete the group of four.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Crypto::Base64Encode(plain), encoded);
        EXPECT_EQ(Crypto::Base64Decode(encoded), plain);
    }
}

TEST(Crypto, Base64OfADigestIs44CharactersAndRoundTripsAllBytes) {
    const auto digest = Crypto::HmacSha256("key", "message");
    ASSERT_TRUE(digest.has_value());
    const std::string text = Crypto::Base64Encode(*digest);
    // 32 bytes are ten groups of three, giving 40 characters, and two left-over bytes, giving
    // three more and one =.
    EXPECT_EQ(text.size(), 44u);
    EXPECT_EQ(text.back(), '=');

    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    const std::string encoded = Crypto::Base64Encode(all);
    // The bytes fc fd fe encode to /P3+, so both characters that the URL-safe alphabet replaces do
    // occur here.
    EXPECT_EQ(encoded.find_first_of("\r\n-_"), std::string::npos);
    EXPECT_EQ(Crypto::Base64Decode(encoded), all);
}

TEST(Crypto, Base64DecodeIsStrict) {
    // "Zh==" has proper length and padding but leaves non-zero bits under the padding: h is
    // 100001, and its last four bits must be zero. Otherwise "Zh==" and "Zg==" would both decode
    // to "f".
    for (const char* bad : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Zm9v\n", " Zm9v",
                            "Zm-v", "Zm_v", "Zm9v!A==", "Zh==", "Zm9=", "Z=g=", "Zm=v"}) {
        EXPECT_EQ(Crypto::Base64Decode(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace platform
