#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Digests and encodings over raw bytes (text is taken as its bytes, e.g. UTF-8).
// Digest failures (a provider without the algorithm) come back as an empty optional.
class Crypto {
  public:
    using Sha256Digest = std::array<std::uint8_t, 32>;

    // 32 lower-case hexadecimal digits.
    static std::optional<std::string> Md5Hex(std::string_view bytes);

    static std::optional<Sha256Digest> HmacSha256(std::string_view key, std::string_view message);

    // Standard alphabet with "=" padding, no line breaks.
    static std::string Base64Encode(std::span<const std::uint8_t> bytes);
    static std::string Base64Encode(std::string_view bytes);

    // Accepts only canonical padded standard Base64 (no whitespace, no URL alphabet, no stray
    // bits after the last byte); anything else is empty.
    static std::optional<std::string> Base64Decode(std::string_view text);
};

}  // namespace platform
