/*
 * Pins down the request signature byte by byte: the canonical text, the two-step key, the
 * Authorization header and its strict parser. The tests start from the same Sample inputs, whose
 * fixed timestamp makes results repeatable, and rebuild the expected signature from the crypto
 * helpers alone.
 */
#include <gtest/gtest.h>

#include "platform/crypto/Crypto.h"
#include "wire/RequestSignature.h"

namespace {

using wire::RequestSignature;

// Query and body are left unset, which the canonical text must treat as empty and not leave out.
wire::RequestSignature::Inputs Sample() {
    wire::RequestSignature::Inputs in;
    in.clientId = "app-7";
    in.clientSecret = "s3cret";
    in.verb = "GET";
    in.path = "/v3/_ping";
    in.timestamp = 1700000000;
    return in;
}

TEST(RequestSignature, EmptyQueryAndBodyHashAsEmptyText) {
    // Order, letter case and the closing semicolon are all part of what gets signed. The client
    // secret does not appear in the text.
    EXPECT_EQ(wire::RequestSignature::Canonical(Sample()),
              "clientId=app-7;HTTPVerb=GET;path=/v3/_ping;"
              "query=d41d8cd98f00b204e9800998ecf8427e;body=d41d8cd98f00b204e9800998ecf8427e;"
              "timestamp=1700000000;");
}

TEST(RequestSignature, SignatureFollowsTheTwoStepKey) {
    auto in = Sample();
    // First step: the timestamp is combined with the verb directly followed by the client secret,
    // so the derived key is good for one verb and one second.
    auto derived = platform::Crypto::HmacSha256("1700000000", "GETs3cret");
    ASSERT_TRUE(derived);
    // The derived key goes into the second step as Base64 text, not as raw bytes; using the bytes
    // would give another signature.
    auto sig = platform::Crypto::HmacSha256(platform::Crypto::Base64Encode(*derived),
                                            wire::RequestSignature::Canonical(in));
    ASSERT_TRUE(sig);
    EXPECT_EQ(wire::RequestSignature::Signature(in), platform::Crypto::Base64Encode(*sig));
    // An HMAC-SHA256 is 32 bytes, and Base64 writes each started group of 3 as 4 characters: 11 *
    // 4 = 44.
    EXPECT_EQ(wire::RequestSignature::Signature(in).size(), 44u);
}

TEST(RequestSignature, HeaderIsStableWithinASecondAndChangesAfter) {
    auto in = Sample();
    const std::string a = wire::RequestSignature::AuthHeader(in);
    EXPECT_EQ(a, wire::RequestSignature::AuthHeader(in));
    // rfind with start 0 can match only at the front, so this is a prefix test that leaves the
    // signature itself open.
    EXPECT_EQ(
        a.rfind("Signature clientId=\"app-7\",algorithm=\"hmac-sha256\",timestamp=\"1700000000\","
                "signature=\"",
                0),
        0u);
    // One second changes both the timestamp field and the signature derived from it.
    in.timestamp += 1;
    EXPECT_NE(a, wire::RequestSignature::AuthHeader(in));
}

TEST(RequestSignature, ParseRoundTripsAndIsStrict) {
    auto in = Sample();
    auto parsed = wire::RequestSignature::ParseAuthHeader(wire::RequestSignature::AuthHeader(in));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->clientId, "app-7");
    EXPECT_EQ(parsed->algorithm, "hmac-sha256");
    EXPECT_EQ(parsed->timestamp, 1700000000);
    EXPECT_EQ(parsed->signature, wire::RequestSignature::Signature(in));

    // Each entry departs from the one accepted form, for instance by a space after a comma,
    // swapped fields, a timestamp with a leading zero or text after the last quote. None may be
    // repaired or partly accepted.
    const char* bad[] = {
        "",
        "Signature",
        "signature clientId=\"a\",algorithm=\"hmac-sha256\",timestamp=\"1\",signature=\"x\"",
        "Signature clientId=\"a\", algorithm=\"hmac-sha256\",timestamp=\"1\",signature=\"x\"",
        "Signature algorithm=\"hmac-sha256\",clientId=\"a\",timestamp=\"1\",signature=\"x\"",
        "Signature clientId=\"a\",algorithm=\"hmac-sha256\",timestamp=\"01\",signature=\"x\"",
        "Signature clientId=\"a\",algorithm=\"hmac-sha256\",timestamp=\"-1\",signature=\"x\"",
        "Signature clientId=\"a\",algorithm=\"hmac-sha256\",timestamp=\"1\",signature=\"x\"junk",
        "Signature clientId=\"\",algorithm=\"hmac-sha256\",timestamp=\"1\",signature=\"x\"",
        "Signature clientId=\"a\",algorithm=\"hmac-sha256\",timestamp=\"1\",signature=\"x",
    };
    for (const char* b : bad) EXPECT_FALSE(wire::RequestSignature::ParseAuthHeader(b)) << b;
}

TEST(RequestSignature, SameSignatureComparesWholeText) {
    EXPECT_TRUE(wire::RequestSignature::SameSignature("abc", "abc"));
    EXPECT_FALSE(wire::RequestSignature::SameSignature("abc", "abd"));
    // A matching beginning is not enough; the lengths have to agree too.
    EXPECT_FALSE(wire::RequestSignature::SameSignature("abc", "ab"));
}

}  // namespace
