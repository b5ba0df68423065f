/*
 * Computes MD5 and HMAC-SHA-256 through OpenSSL and converts bytes to and from Base64 by hand. The
 * digest functions share one Digests object per thread, which sets up its algorithms and contexts
 * on first use and restarts a context for each message. A missing algorithm or a failed call
 * travels up as false and ends as nullopt. The Base64 part keeps no state.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace platform {

namespace {

// Fetching an algorithm walks the provider tables under a lock and costs more than hashing
// a short text, so each thread fetches once and keeps its contexts. Thread-local because
// the local service signs and verifies on its worker threads and contexts are not shareable.
class Digests {
  public:
    static Digests& ThisThread() {
        thread_local Digests digests;
        return digests;
    }

    // OpenSSL's free functions ignore null, so a partly failed constructor needs no special
    // handling here.
    ~Digests() {
        EVP_MAC_CTX_free(macContext_);
        EVP_MAC_free(hmac_);
        EVP_MD_CTX_free(mdContext_);
        EVP_MD_free(md5_);
    }
    Digests(const Digests&) = delete;
    Digests& operator=(const Digests&) = delete;

    // No size comes with out, so the caller must provide EVP_MAX_MD_SIZE bytes. Init discards
    // whatever an earlier failed call left in the context.
    bool Md5(std::string_view bytes, unsigned char* out, unsigned int& length) {
        if (!md5_ || !mdContext_) return false;
        return EVP_DigestInit_ex2(mdContext_, md5_, nullptr) == 1 &&
               EVP_DigestUpdate(mdContext_, bytes.data(), bytes.size()) == 1 &&
               EVP_DigestFinal_ex(mdContext_, out, &length) == 1;
    }

    bool HmacSha256(const unsigned char* key, std::size_t keySize, const unsigned char* message,
                    std::size_t messageSize, unsigned char* out, std::size_t outSize,
                    std::size_t& length) {
        if (!macContext_) return false;
        // The digest was set once; a new key restarts the context.
        return EVP_MAC_init(macContext_, key, keySize, nullptr) == 1 &&
               EVP_MAC_update(macContext_, message, messageSize) == 1 &&
               EVP_MAC_final(macContext_, out, &length, outSize) == 1;
    }

  private:
    // Failures leave null pointers instead of throwing. The two algorithms are independent:
    // without MD5, HMAC still works, and the other way round.
    Digests() {
        md5_ = EVP_MD_fetch(nullptr, "MD5", nullptr);
        mdContext_ = EVP_MD_CTX_new();
        hmac_ = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        if (hmac_) macContext_ = EVP_MAC_CTX_new(hmac_);
        if (macContext_) {
            // A writable array because the parameter builder takes a non-const pointer; the size 0
            // makes it measure the string itself.
            char digest[] = "SHA256";
            const OSSL_PARAM params[] = {
                OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                OSSL_PARAM_construct_end()};
            if (EVP_MAC_CTX_set_params(macContext_, params) != 1) {
                // Nulled so that HmacSha256 reports failure and does not run a MAC that has no
                // digest set.
                EVP_MAC_CTX_free(macContext_);
                macContext_ = nullptr;
            }
        }
    }

    EVP_MD* md5_ = nullptr;
    EVP_MD_CTX* mdContext_ = nullptr;
    EVP_MAC* hmac_ = nullptr;
    EVP_MAC_CTX* macContext_ = nullptr;
};

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kBase64Alphabet, e.g. 'a' gives 26 and '0' gives 52. The padding sign gives -1 too,
// which is how the decoder refuses one in the wrong place.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string EncodeBase64(const unsigned char* data, std::size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        // Three bytes make 24 bits, cut into four 6-bit indexes from the top: "Man" is 0x4D616E,
        // giving 19, 22, 5, 46, or "TWFu".
        const std::uint32_t v = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) |
                                std::uint32_t{data[i + 2]};
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    const std::size_t rest = size - i;
    // One byte left: its 8 bits are filled up with four zero bits to make two characters, so "M"
    // becomes "TQ==".
    if (rest == 1) {
        const std::uint32_t v = std::uint32_t{data[i]} << 16;
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8);
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

}  // namespace

std::optional<std::string> Crypto::Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!Digests::ThisThread().Md5(bytes, digest, length) || length != 16) return std::nullopt;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (std::size_t i = 0; i < length; ++i) {
        // High half first, so the byte 0xd4 is written as "d4".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

std::optional<Crypto::Sha256Digest> Crypto::HmacSha256(std::string_view key,
                                                       std::string_view message) {
    Sha256Digest out{};
    std::size_t length = 0;
    // A zero-length key must still be a real (empty) key, not "no key".
    static const unsigned char kNoBytes = 0;
    const unsigned char* keyData =
        key.empty() ? &kNoBytes : reinterpret_cast<const unsigned char*>(key.data());
    const unsigned char* messageData =
        message.empty() ? &kNoBytes : reinterpret_cast<const unsigned char*>(message.data());
    if (!Digests::ThisThread().HmacSha256(keyData, key.size(), messageData, message.size(),
                                          out.data(), out.size(), length) ||
        length != out.size())
        return std::nullopt;
    return out;
}

std::string Crypto::Base64Encode(std::span<const std::uint8_t> bytes) {
    return EncodeBase64(bytes.data(), bytes.size());
}

std::string Crypto::Base64Encode(std::string_view bytes) {
    // Read as unsigned, a byte such as 0xE9 stays 233; a signed char would make it negative.
    return EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Empty text is valid and decodes to an empty string, which differs from nullopt.
std::optional<std::string> Crypto::Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::string_view quad = text.substr(i, 4);
        // Counts only trailing signs: "TQ==" has 2, "TWE=" has 1. "TW=E" counts 0, and its sign is
        // then refused by Base64Value.
        const int padding = (quad[3] == '=') + (quad[2] == '=' && quad[3] == '=');
        if (padding > 0 && !last) return std::nullopt;
        // Zeroed because padded places are never filled in, yet all four values go into bits
        // below.
        int v[4] = {};
        for (int k = 0; k < 4 - padding; ++k) {
            v[k] = Base64Value(quad[static_cast<std::size_t>(k)]);
            if (v[k] < 0) return std::nullopt;
        }
        const std::uint32_t bits =
            (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
            (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
        out += static_cast<char>((bits >> 16) & 0xff);
        if (padding < 2) out += static_cast<char>((bits >> 8) & 0xff);
        if (padding < 1) out += static_cast<char>(bits & 0xff);
        // Non-zero bits hidden under the padding would let two texts decode alike.
        if (padding == 1 && (bits & 0xff) != 0) return std::nullopt;
        // "TR==" would give the same byte as "TQ==", but R is 17, so bits & 0xffff is 0x1000 and
        // the text is refused.
        if (padding == 2 && (bits & 0xffff) != 0) return std::nullopt;
    }
    return out;
}

}  // namespace platform
