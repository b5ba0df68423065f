/*
 * Builds signed Authorization header values and takes them apart again. Signature derives a key
 * from the timestamp, verb and secret, then signs the text from Canonical with it, and AuthHeader
 * wraps the result together with the client id, algorithm and timestamp. ParseAuthHeader checks
 * only the layout; comparing signatures is left to SameSignature. The timestamp feeds both the key
 * and the signed text, so recomputing a signature needs the exact value sent.
 */
#include "wire/RequestSignature.h"

#include <charconv>

#include "engine/core/NumberText.h"
#include "platform/crypto/Crypto.h"

namespace wire {

std::string RequestSignature::Md5Hex(std::string_view text) {
    return platform::Crypto::Md5Hex(text).value_or(std::string());
}

std::optional<std::array<std::uint8_t, 32>> RequestSignature::HmacSha256(std::string_view key,
                                                                         std::string_view message) {
    return platform::Crypto::HmacSha256(key, message);
}

std::string RequestSignature::Canonical(const Inputs& in) {
    std::string out;
    out.reserve(160 + in.clientId.size() + in.path.size());
    // Each byte of this layout is signed, so a changed label, order or final ";" gives a different
    // signature.
    out += "clientId=";
    out += in.clientId;
    out += ";HTTPVerb=";
    out += in.verb;
    out += ";path=";
    out += in.path;
    out += ";query=";
    // Query and body enter as hex digests, so a ";" inside them cannot disturb the field layout.
    out += Md5Hex(in.query);
    out += ";body=";
    out += Md5Hex(in.body);
    out += ";timestamp=";
    out += std::to_string(in.timestamp);
    out += ";";
    return out;
}

std::string RequestSignature::Signature(const Inputs& in) {
    const std::string stamp = std::to_string(in.timestamp);
    std::string message(in.verb);
    message += in.clientSecret;
    // The timestamp is the key here and the verb joined to the secret is the message: "GET" and
    // "abc" at 100 sign "GETabc" under "100".
    auto derived = platform::Crypto::HmacSha256(stamp, message);
    if (!derived) return {};
    // The second HMAC is keyed with the 44-character Base64 text, not with the 32 raw bytes.
    const std::string derivedKey = platform::Crypto::Base64Encode(*derived);
    auto signature = platform::Crypto::HmacSha256(derivedKey, Canonical(in));
    if (!signature) return {};
    return platform::Crypto::Base64Encode(*signature);
}

std::string RequestSignature::AuthHeader(const Inputs& in) {
    std::string out = "Signature clientId=\"";
    out += in.clientId;
    out += "\",algorithm=\"";
    out += kAlgorithm;
    out += "\",timestamp=\"";
    out += std::to_string(in.timestamp);
    out += "\",signature=\"";
    // An empty result still gives a complete header, which ParseAuthHeader refuses for its empty
    // signature.
    out += Signature(in);
    out += "\"";
    return out;
}

namespace {

// Reads name="value" at pos; the value may not hold a quote.
bool ReadField(std::string_view text, size_t& pos, std::string_view name, std::string& value) {
    // The position only moves past matched text, so it never exceeds the size and substr cannot
    // throw; at the end it yields an empty view and the match fails.
    if (text.substr(pos, name.size()) != name) return false;
    pos += name.size();
    if (text.substr(pos, 2) != "=\"") return false;
    pos += 2;
    size_t end = text.find('"', pos);
    if (end == std::string_view::npos) return false;
    value.assign(text.substr(pos, end - pos));
    pos = end + 1;
    return true;
}

}  // namespace

std::optional<RequestSignature::Header> RequestSignature::ParseAuthHeader(std::string_view value) {
    constexpr std::string_view kScheme = "Signature ";
    if (value.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    size_t pos = kScheme.size();
    Header h;
    std::string stamp;
    if (!ReadField(value, pos, "clientId", h.clientId)) return std::nullopt;
    if (value.substr(pos, 1) != ",") return std::nullopt;
    ++pos;
    if (!ReadField(value, pos, "algorithm", h.algorithm)) return std::nullopt;
    if (value.substr(pos, 1) != ",") return std::nullopt;
    ++pos;
    if (!ReadField(value, pos, "timestamp", stamp)) return std::nullopt;
    if (value.substr(pos, 1) != ",") return std::nullopt;
    ++pos;
    if (!ReadField(value, pos, "signature", h.signature)) return std::nullopt;
    if (pos != value.size()) return std::nullopt;
    if (h.clientId.empty() || h.signature.empty()) return std::nullopt;
    // The largest signed 64-bit number has 19 digits, so longer text is refused early. "0" passes,
    // "07" does not.
    if (stamp.empty() || stamp.size() > 19 || (stamp.size() > 1 && stamp[0] == '0'))
        return std::nullopt;
    for (char c : stamp)
        if (c < '0' || c > '9') return std::nullopt;
    const engine::Result<long long> n = engine::NumberText::Parse<long long>(stamp);
    if (!n) return std::nullopt;
    h.timestamp = *n;
    return h;
}

bool RequestSignature::SameSignature(std::string_view a, std::string_view b) {
    // Length is not secret (always 44 for a valid one); the content comparison is.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differing bits are collected over the full length without an early exit, so the loop count
    // does not depend on where the first difference lies.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace wire
