/*
 * Turns passwords into self-describing text records and checks passwords against them. Make draws
 * a fresh salt, derives a key and joins scheme, iteration count, salt and key with '$'. Verify
 * splits such a record, derives again with the record's own salt and count, and compares the keys.
 */
#include "devservice/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include "engine/core/NumberText.h"
#include "platform/crypto/Crypto.h"

namespace devservice {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
// Also bounds the work a stored record can demand of Verify.
constexpr int kMaxIterations = 10'000'000;
constexpr std::size_t kKeyBytes = 32;

bool Derive(std::string_view password, std::string_view salt, int iterations,
            std::array<std::uint8_t, kKeyBytes>& out) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(),
                             static_cast<int>(out.size()), out.data()) == 1;
}

}  // namespace

// Two calls with the same password give different records because of the random salt, so records
// can't be compared as text.
std::optional<std::string> PasswordHash::Make(std::string_view password, int iterations) {
    if (iterations < kMinIterations || iterations > kMaxIterations) return std::nullopt;
    std::array<std::uint8_t, 16> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return std::nullopt;
    const std::string saltText(salt.begin(), salt.end());
    std::array<std::uint8_t, kKeyBytes> key{};
    if (!Derive(password, saltText, iterations, key)) return std::nullopt;
    std::string out(kScheme);
    out += '$';
    out += std::to_string(iterations);
    out += '$';
    out += platform::Crypto::Base64Encode(saltText);
    out += '$';
    out += platform::Crypto::Base64Encode(key);
    return out;
}

bool PasswordHash::Verify(std::string_view password, std::string_view record) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = record.find('$', start);
        parts.push_back(record.substr(start, end == std::string_view::npos ? end : end - start));
        // Stopping at a fifth part keeps a text full of '$' from growing the list; the count check
        // then rejects it.
        if (end == std::string_view::npos || parts.size() > 4) break;
        start = end + 1;
    }
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    const engine::Result<int> counted = engine::NumberText::Parse<int>(parts[1]);
    if (!counted) return false;
    const int iterations = *counted;
    // Lower counts than Make allows are accepted here, so raising kMinIterations does not
    // invalidate stored records.
    if (iterations < 1 || iterations > kMaxIterations) return false;
    auto salt = platform::Crypto::Base64Decode(parts[2]);
    auto expected = platform::Crypto::Base64Decode(parts[3]);
    // The size must be checked first, since the comparison below reads kKeyBytes bytes from both
    // sides.
    if (!salt || !expected || expected->size() != kKeyBytes) return false;
    std::array<std::uint8_t, kKeyBytes> key{};
    if (!Derive(password, *salt, iterations, key)) return false;
    return CRYPTO_memcmp(key.data(), expected->data(), kKeyBytes) == 0;
}

const std::string& PasswordHash::Decoy() {
    // Built once, on the first call, with the default iteration count, so checking against it
    // costs as much as a record made with that default.
    static const std::string decoy = Make("decoy-password-never-used").value_or(std::string());
    return decoy;
}

}  // namespace devservice
