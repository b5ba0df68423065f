#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// A 128-bit identifier; random ones are RFC 4122 version 4. Text form is
// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" in lower case.
class Guid {
  public:
    using Bytes = std::array<std::uint8_t, 16>;
    // Fills the span with random bytes; false when it cannot.
    using RandomFill = std::function<bool(std::span<std::uint8_t>)>;

    // All zero.
    Guid() = default;

    // From the system's cryptographic generator; empty when it fails.
    static std::optional<Guid> NewRandom();
    // From the given generator; empty when it is empty or fails.
    static std::optional<Guid> NewRandom(const RandomFill& fill);
    // Text of a new random GUID; empty when the generator fails.
    static std::optional<std::string> NewText();

    // Keeps 122 of the bytes' bits and stamps the version-4 and RFC 4122 variant bits.
    static Guid FromRandomBytes(const Bytes& bytes);
    // 8-4-4-4-12 hexadecimal digits of either case; anything else is empty.
    static std::optional<Guid> Parse(std::string_view text);

    std::string ToString() const;
    bool IsEmpty() const;
    const Bytes& GetBytes() const { return bytes_; }

    friend bool operator==(const Guid&, const Guid&) = default;

  private:
    explicit Guid(const Bytes& bytes) : bytes_(bytes) {}

    Bytes bytes_{};
};

}  // namespace platform
