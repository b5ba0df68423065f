/*
 * Makes, parses and prints identifiers held as 16 bytes in the order of their text. NewText goes
 * through NewRandom to FromRandomBytes, which stamps the version bits, and a generator failure
 * travels back as an empty optional. Parse stamps nothing and takes any version; since ToString
 * writes lower case, parsing and printing a text normalises its case.
 */
#include "platform/Guid.h"

#include <openssl/rand.h>

#include <algorithm>

namespace platform {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Places in the 36-character text, after 8, 12, 16 and 20 digits.
bool IsHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

std::optional<Guid> Guid::NewRandom() {
    return NewRandom([](std::span<std::uint8_t> out) {
        return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
    });
}

std::optional<Guid> Guid::NewRandom(const RandomFill& fill) {
    if (!fill) return std::nullopt;
    Bytes bytes{};
    bool ok = false;
    try {
        ok = fill(bytes);
    } catch (...) {
        // A generator that throws counts as one that reports failure.
        ok = false;
    }
    if (!ok) return std::nullopt;
    return FromRandomBytes(bytes);
}

std::optional<std::string> Guid::NewText() {
    const std::optional<Guid> g = NewRandom();
    if (!g) return std::nullopt;
    return g->ToString();
}

Guid Guid::FromRandomBytes(const Bytes& bytes) {
    Bytes b = bytes;
    // Replaces the high digit with 4: 0xab becomes 0x4b.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
    // Sets the top two bits to 10, so this byte's first digit is 8, 9, a or b: 0xff becomes 0xbf.
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
    return Guid(b);
}

std::optional<Guid> Guid::Parse(std::string_view text) {
    // With the four hyphens enforced below, this length leaves exactly 32 digits, so nibble / 2
    // stays within the 16 bytes.
    if (text.size() != 36) return std::nullopt;
    Bytes b{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int v = HexValue(text[i]);
        if (v < 0) return std::nullopt;
        std::uint8_t& byte = b[nibble / 2];
        // The first digit of a pair sets the high half and the second fills the low one: "a7"
        // gives 0xa0, then 0xa7.
        byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? v << 4 : byte | v);
        ++nibble;
    }
    return Guid(b);
}

std::string Guid::ToString() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Counted in bytes, two digits each: byte 4 follows 8 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes_[i] >> 4];
        out += kHex[bytes_[i] & 15];
    }
    return out;
}

bool Guid::IsEmpty() const {
    return std::all_of(bytes_.begin(), bytes_.end(), [](std::uint8_t v) { return v == 0; });
}

}  // namespace platform
