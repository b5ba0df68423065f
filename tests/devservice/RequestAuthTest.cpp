/*
 * Checks which signed requests the service accepts and how it answers the others, over real HTTP
 * against the fixture's server. Most requests are signed by the fixture's Build; a test spoils one
 * by overriding its secret, timestamp or whole Authorization header, or by adding a header.
 * GoodHeader makes a valid header by hand, to be altered or attached to a request it was not made
 * for. Time comes from the shared clock, which stands still here, so headers made in one test
 * carry the same stamp. Later tests cover unknown paths, oversized bodies and the request log.
 */
#include <gtest/gtest.h>

#include "tests/devservice/ServiceFixture.h"
#include "wire/RequestSignature.h"

namespace devservice::test {
namespace {

using platform::HttpMethod;

class RequestAuth : public ServiceFixture {
  protected:
    // Signs a ping with no query and no body, the same texts Build signs for a plain ping, so the
    // header is valid for exactly that request.
    std::string GoodHeader(std::int64_t stamp) {
        wire::RequestSignature::Inputs in;
        in.clientId = kClientId;
        in.clientSecret = kSecret;
        in.verb = "GET";
        in.path = "/v3/_ping";
        in.timestamp = static_cast<std::int32_t>(stamp);
        return wire::RequestSignature::AuthHeader(in);
    }

    // A refusal is checked in three places: the 401, the error status in the envelope and the code
    // in its message. The label names the table row in a failure.
    void ExpectRefused(const Reply& r, const std::string& code, const std::string& label) {
        EXPECT_EQ(r.http.statusCode, 401) << label;
        EXPECT_EQ(r.envelope.value("status", ""), "error") << label;
        EXPECT_EQ(r.Message(), code) << label;
    }
};

TEST_F(RequestAuth, PingAnswersSuccessWithPingOne) {
    const Reply r = Send({HttpMethod::Get, "/v3/_ping"});
    ASSERT_TRUE(r.http.received) << r.http.error;
    EXPECT_EQ(r.http.statusCode, 200);
    EXPECT_TRUE(r.Success());
    EXPECT_EQ(r.envelope["data"]["ping"], 1);
}

TEST_F(RequestAuth, MalformedHeadersAreInvalidSign) {
    const std::string good = GoodHeader(Now());
    // The signature is a genuine one for this client and second, so the rows below that reuse it
    // are wrong in their form or their fields, not because the signature was invented.
    const std::string sig = wire::RequestSignature::ParseAuthHeader(good)->signature;
    const std::string stamp = std::to_string(Now());
    auto header = [&](const std::string& id, const std::string& alg, const std::string& ts,
                      const std::string& s) {
        return "Signature clientId=\"" + id + "\",algorithm=\"" + alg + "\",timestamp=\"" + ts +
               "\",signature=\"" + s + "\"";
    };
    // "Signature " is ten characters long, so substr(10) keeps the fields and swaps only the
    // scheme. The stamp 99999999999 is above 2147483647, the largest signed 32-bit value, and must
    // not be cut down to fit.
    const struct {
        const char* label;
        std::string value;
    } cases[] = {
        {"empty", ""},
        {"other scheme", "Bearer " + good.substr(10)},
        {"blank after comma",
         "Signature clientId=\"app-1\", algorithm=\"hmac-sha256\","
         "timestamp=\"" +
             stamp + "\",signature=\"" + sig + "\""},
        {"fields reordered",
         "Signature algorithm=\"hmac-sha256\",clientId=\"app-1\","
         "timestamp=\"" +
             stamp + "\",signature=\"" + sig + "\""},
        {"other algorithm", header(kClientId, "hmac-sha1", stamp, sig)},
        {"leading zero stamp", header(kClientId, "hmac-sha256", "0" + stamp, sig)},
        {"signed stamp", header(kClientId, "hmac-sha256", "+" + stamp, sig)},
        {"stamp beyond 32 bits", header(kClientId, "hmac-sha256", "99999999999", sig)},
        {"empty signature", header(kClientId, "hmac-sha256", stamp, "")},
        {"trailing text", good + ",x"},
        {"unknown client", header("app-2", "hmac-sha256", stamp, sig)},
    };
    for (const auto& c : cases) {
        Call call{HttpMethod::Get, "/v3/_ping"};
        call.authorization = c.value;
        ExpectRefused(Send(call), "InvalidSign", c.label);
    }
}

TEST_F(RequestAuth, ATwiceGivenHeaderIsInvalidSign) {
    Call call{HttpMethod::Get, "/v3/_ping"};
    // Build adds its own valid header as well, so the request carries two correct ones. It is the
    // repetition that is refused.
    call.extraHeaders.push_back({"Authorization", GoodHeader(Now())});
    ExpectRefused(Send(call), "InvalidSign", "two headers");
}

TEST_F(RequestAuth, ForgedOrAlteredRequestsAreInvalidSign) {
    Call wrongSecret{HttpMethod::Get, "/v3/_ping"};
    wrongSecret.secret = "guessed";
    ExpectRefused(Send(wrongSecret), "InvalidSign", "wrong secret");

    // A valid header for one request replayed on others.
    const std::string pingHeader = GoodHeader(Now());
    Call otherPath{HttpMethod::Get, "/v3/users/"};
    otherPath.authorization = pingHeader;
    ExpectRefused(Send(otherPath), "InvalidSign", "other path");
    Call otherQuery{HttpMethod::Get, "/v3/_ping", "x=1"};
    otherQuery.authorization = pingHeader;
    ExpectRefused(Send(otherQuery), "InvalidSign", "other query");
    // The header covers a POST with the body "[]". The request sends "[ ]", which is the same JSON
    // but different bytes, so the signature must be over the raw body.
    wire::RequestSignature::Inputs in;
    in.clientId = kClientId;
    in.clientSecret = kSecret;
    in.verb = "POST";
    in.path = "/v3/events/batch";
    in.body = "[]";
    in.timestamp = static_cast<std::int32_t>(Now());
    Call otherBody{HttpMethod::Post, "/v3/events/batch", "", "[ ]"};
    otherBody.authorization = wire::RequestSignature::AuthHeader(in);
    ExpectRefused(Send(otherBody), "InvalidSign", "other body");
    Call otherVerb{HttpMethod::Get, "/v3/events/batch"};
    otherVerb.authorization = wire::RequestSignature::AuthHeader(in);
    // Path and verb no longer match what was signed, and the test asks only that the request does
    // not succeed, leaving open which refusal comes first.
    EXPECT_NE(Send(otherVerb).http.statusCode, 200);
}

TEST_F(RequestAuth, TimestampsBeyondTheSkewAreExpiredBothWays) {
    const struct {
        std::int64_t offset;
        // The limit itself is still accepted on both sides: 300 seconds off passes and 301 is
        // expired.
        bool accepted;
    } cases[] = {{-301, false}, {-300, true}, {0, true}, {300, true}, {301, false}};
    for (const auto& c : cases) {
        Call call{HttpMethod::Get, "/v3/_ping"};
        // Build signs this shifted stamp, so the signature is right and only the age can cause a
        // refusal.
        call.timestamp = Now() + c.offset;
        const Reply r = Send(call);
        if (c.accepted) {
            EXPECT_TRUE(r.Success()) << c.offset;
        } else {
            ExpectRefused(r, "RequestExpired", std::to_string(c.offset));
        }
    }
}

TEST_F(RequestAuth, SkewIsASetting) {
    settings.skewSeconds = 5;
    // SetUp has already started a server with the default skew; a new one has to be started for
    // the changed setting to count.
    ASSERT_TRUE(StartServer());
    Call call{HttpMethod::Get, "/v3/_ping"};
    call.timestamp = Now() - 6;
    ExpectRefused(Send(call), "RequestExpired", "skew 5");
    call.timestamp = Now() - 5;
    EXPECT_TRUE(Send(call).Success());
}

TEST_F(RequestAuth, ForgeryWinsOverExpiry) {
    // A bad signature says nothing about the server's clock.
    Call call{HttpMethod::Get, "/v3/_ping"};
    // Far outside the window and signed with the wrong secret, so both refusals would apply and
    // the answer shows which one wins.
    call.timestamp = Now() - 10000;
    call.secret = "guessed";
    ExpectRefused(Send(call), "InvalidSign", "forged and old");
}

TEST_F(RequestAuth, UnknownPathAnswersAnEnvelope) {
    const Reply r = Send({HttpMethod::Get, "/v3/nothing-here"});
    EXPECT_EQ(r.http.statusCode, 404);
    EXPECT_EQ(r.envelope.value("status", ""), "error");
    EXPECT_FALSE(r.Message().empty());
}

TEST_F(RequestAuth, BodiesAboveTheCapAre413) {
    Call call{HttpMethod::Post, "/v3/events/batch"};
    // Valid JSON of 2 MiB and two bytes, correctly signed, so that size is the only thing wrong
    // with it.
    call.body = "[" + std::string(2 * 1024 * 1024, ' ') + "]";
    const Reply r = Send(call);
    ASSERT_TRUE(r.http.received) << r.http.error;
    EXPECT_EQ(r.http.statusCode, 413);
    EXPECT_EQ(r.Message(), "PayloadTooLarge");
}

TEST_F(RequestAuth, EveryRequestIsOneLogLine) {
    Send({HttpMethod::Get, "/v3/_ping"});
    Call forged{HttpMethod::Get, "/v3/_ping"};
    forged.secret = "guessed";
    Send(forged);
    const auto lines = LogLinesOnceThereAre(2);
    // Stops the test before lines[0] and lines[1] are read if a line is missing, and also fails if
    // a request was logged twice.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("GET /v3/_ping 200 client=app-1 success"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("GET /v3/_ping 401 client=app-1 InvalidSign"), std::string::npos)
        << lines[1];
}

}  // namespace
}  // namespace devservice::test
