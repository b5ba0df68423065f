#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wire {

// The signing rules of the maker's service, shared by the client and the local service so both
// sides compute the same text from the same inputs.
class RequestSignature {
  public:
    struct Inputs {
        std::string_view clientId;
        std::string_view clientSecret;  // key material only
        std::string_view body;
        std::string_view verb;
        std::string_view path;
        std::string_view query;  // without the leading "?"
        std::int32_t timestamp = 0;
    };

    // The fields of an Authorization header value.
    struct Header {
        std::string clientId;
        std::string algorithm;
        std::int64_t timestamp = 0;
        std::string signature;
    };

    static constexpr std::string_view kAlgorithm = "hmac-sha256";

    // 32 lower-case hex digits of the MD5 of the bytes; empty when the digest is unavailable.
    static std::string Md5Hex(std::string_view text);
    // HMAC-SHA256 of the message bytes under the key bytes; empty when unavailable.
    static std::optional<std::array<std::uint8_t, 32>> HmacSha256(std::string_view key,
                                                                  std::string_view message);
    // The canonical text that gets signed.
    static std::string Canonical(const Inputs& in);
    // Base64 signature over the canonical text; empty when a digest is unavailable.
    static std::string Signature(const Inputs& in);
    // The whole Authorization header value.
    static std::string AuthHeader(const Inputs& in);
    // Strict parse of an Authorization value: exactly the four fields in order, quoted, no
    // blanks after commas, a decimal timestamp without sign or leading zeros.
    static std::optional<Header> ParseAuthHeader(std::string_view value);
    // Constant-time comparison of two signatures.
    static bool SameSignature(std::string_view a, std::string_view b);
};

}  // namespace wire
