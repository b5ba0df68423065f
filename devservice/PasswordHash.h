#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devservice {

// Salted PBKDF2-HMAC-SHA256 password records in one text:
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
class PasswordHash {
  public:
    static constexpr int kDefaultIterations = 200000;
    static constexpr int kMinIterations = 1000;

    // Empty when the random generator or the digest fails, or iterations is out of range.
    static std::optional<std::string> Make(std::string_view password,
                                           int iterations = kDefaultIterations);
    // Constant-time comparison of the derived key; false for a malformed record.
    static bool Verify(std::string_view password, std::string_view record);
    // A well-formed record nobody's password matches, for spending the same time on
    // unknown accounts.
    static const std::string& Decoy();
};

}  // namespace devservice
