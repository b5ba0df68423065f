/*
 * Checks how the client signs its requests, how it judges the network from the ping's answer, and
 * how the response envelope is parsed. The signing tests compare whole headers with fixed
 * reference values, which match only while the scripted clock gives the second they were computed
 * for. The network tests script a ping reply before the client starts, then compare its
 * availability flag and the order of its log lines. The envelope test needs no client and feeds
 * bodies straight to the parser.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "service/ZelkorAPI.h"
#include "tests/service/ServiceFixture.h"
#include "wire/ServiceEnvelope.h"

namespace service::test {
namespace {

// Values computed independently with Python's hmac/hashlib/base64 for client "app-7", secret
// "s3cret", empty body:
//   derived = b64(hmac(ts, verb + secret)); sig = b64(hmac(derived, canonical))
constexpr const char* kPingAt1700000000 = "yvhkEd/u514plB25SWms9/4VfgyNmZ0SvES+xQusrGE=";
// The same ping one second later. The timestamp enters the first HMAC, whose result feeds the
// second, so the whole signature differs and not just the header's timestamp.
constexpr const char* kPingAt1700000001 = "jeo69Nz5a2MIDi4WOuBV2vLI0BWPUG/Oue0/ipGF8lA=";
constexpr const char* kEnglishMenuAt1700000000 = "SbtfXwB20LLDEHQZYt4GbofzIeJnB78oPCQVfqUMRW8=";

// The timestamp must be the one the signature was computed with, since it appears in the header in
// clear as well as inside the signature.
std::string Header(std::int64_t ts, const std::string& signature) {
    return "Signature clientId=\"app-7\",algorithm=\"hmac-sha256\",timestamp=\"" +
           std::to_string(ts) + "\",signature=\"" + signature + "\"";
}

using ZelkorAPIRequests = ServiceFixture;

TEST_F(ZelkorAPIRequests, SignsThePingAndTheMenuDownloadAsThePythonReference) {
    ZelkorAPI& api = StartClient(false);
    ASSERT_TRUE(StepUntil([this] { return NetworkChecked(); }));
    ASSERT_TRUE(StepUntil([this] { return server_.Count("/v3/translations/menu") == 1; }));
    // The two go out together at start-up; they may reach the server in either order.
    const auto requests = server_.Requests();
    // Gives an iterator into the local copy of the requests, or its end when the path was not
    // asked for; hence the checks against end() before the iterators are used.
    auto find = [&requests](const std::string& path) {
        return std::find_if(requests.begin(), requests.end(),
                            [&path](const auto& r) { return r.path == path; });
    };
    const auto ping = find("/v3/_ping");
    const auto menu = find("/v3/translations/menu");
    ASSERT_NE(ping, requests.end());
    ASSERT_NE(menu, requests.end());
    EXPECT_EQ(ping->method, "GET");
    EXPECT_EQ(ping->query, "");
    EXPECT_EQ(ping->contentType, "application/json; charset=UTF-8");
    EXPECT_EQ(ping->authorization, Header(kStartSeconds, kPingAt1700000000));
    EXPECT_EQ(api.currentTimestamp, kStartSeconds);
    EXPECT_EQ(menu->method, "GET");
    EXPECT_EQ(menu->query, "language=English");
    EXPECT_EQ(menu->contentType, "application/json; charset=UTF-8");
    EXPECT_EQ(menu->authorization, Header(kStartSeconds, kEnglishMenuAt1700000000));

    // The download signs with the last stamp; a request of its own stamps anew.
    clock_->AdvanceSeconds(10.0);
    bool failed = false;
    // The clock has moved on, yet the expected header still carries kStartSeconds: this call
    // reuses currentTimestamp as the last network check left it.
    api.StartSequence(api.GetLocalization("English", nullptr, [&] { failed = true; }));
    ASSERT_TRUE(StepUntil([&] { return failed; }));
    EXPECT_EQ(server_.Requests().back().authorization,
              Header(kStartSeconds, kEnglishMenuAt1700000000));
    // The fraction is cut off, not rounded: 1700000001.999 must be signed as 1700000001, or the
    // reference signature would not match.
    clock_->SetUnixSeconds(kStartSeconds + 1, 999'000'000);
    int completed = 0;
    api.StartSequence(api.GetNetworkStatus([&] { ++completed; }));
    ASSERT_TRUE(StepUntil([&] { return completed == 1; }));
    EXPECT_EQ(server_.Requests().back().authorization,
              Header(kStartSeconds + 1, kPingAt1700000001));
}

TEST_F(ZelkorAPIRequests, SigningOperationsFollowTheRules) {
    ZelkorAPI& api = StartClient(false);
    EXPECT_EQ(ZelkorAPI::GetHashMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(api.GetTimestamp(), kStartSeconds);
    // GetSignature takes no time argument and signs with this field, so it has to be set first.
    // The value 1700000000 fits the 32-bit type, whose largest value is 2147483647.
    api.currentTimestamp = static_cast<std::int32_t>(kStartSeconds);
    EXPECT_EQ(api.GetSignature("", "GET", "/v3/_ping", ""), kPingAt1700000000);
    // Equal input under an unchanged timestamp gives an equal header, so nothing random goes into
    // it.
    EXPECT_EQ(api.GetAuthHeaderSignature("", "GET", "/v3/_ping", ""),
              api.GetAuthHeaderSignature("", "GET", "/v3/_ping", ""));
    const auto mac = ZelkorAPI::HashHMAC("key", "The quick brown fox jumps over the lazy dog");
    // RFC-style reference value of HMAC-SHA256("key", ...).
    EXPECT_EQ(mac[0], 0xf7);
    // The last of the digest's 32 bytes; together with the first it catches a shortened or
    // reversed result.
    EXPECT_EQ(mac[31], 0xd8);
    // 1700000000 seconds is 22:13:20 UTC on 14 November 2023; the milliseconds are padded to three
    // digits, 42 becoming 042.
    EXPECT_EQ(ZelkorAPI::GetFormattedW3CDate(), "2023-11-14T22:13:20.042Z");
}

TEST_F(ZelkorAPIRequests, NetworkCheckOutcomes) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool available;
        // Separate from the flag above: a well-formed answer with ping 0 makes the network
        // unavailable without the "Server unavailable" line, which is kept for error, unreadable
        // or incomplete answers.
        bool serverUnavailable;
        const char* messageLine;
    };
    // The envelope decides, not the HTTP status: a 500 with a success envelope and ping 1 counts
    // as available. The ping has to be a JSON number; the text "1" is treated like a malformed
    // answer.
    const Case cases[] = {
        {"success", 200, ScriptedServer::PingReply(1), true, false, nullptr},
        {"http 500 with a success envelope", 500, ScriptedServer::PingReply(1), true, false,
         nullptr},
        {"ping 0", 200, ScriptedServer::PingReply(0), false, false, nullptr},
        {"failure with message", 200, R"({"status":"error","message":"RequestExpired"})", false,
         true, "ZelkorAPI:RequestExpired"},
        {"not JSON", 200, "<html>gateway</html>", false, true, nullptr},
        {"no status", 200, R"({"data":{"ping":1}})", false, true, nullptr},
        {"ping as text", 200, R"({"status":"success","data":{"ping":"1"}})", false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.Script("/v3/_ping", Reply{c.status, c.body});
        NewRun();
        StartClient();
        // Set before the first step below, in time for the network check, whose completion starts
        // the advert. The logged marker lets the two events be compared by line position.
        advert_->onStart = [this] { rt().GetLog().Info("advert started"); };
        ASSERT_TRUE(StepUntil([this] { return NetworkChecked(); }));
        EXPECT_EQ(ZelkorAPI::NetworkAvailable(), c.available);
        EXPECT_EQ(advert_->starts, 1);  // onComplete ran once ...
        EXPECT_LT(LineOf("advert started"), LineOf("ZelkorAPI:Network available:"));  // ... first
        EXPECT_EQ(log_->Contains("ZelkorAPI:Server unavailable"), c.serverUnavailable);
        if (c.messageLine) {
            EXPECT_GT(LineOf(c.messageLine), LineOf("ZelkorAPI:Server unavailable"));
        }
        EXPECT_TRUE(log_->Contains(std::string("ZelkorAPI:Network available:") +
                                   (c.available ? "True" : "False")));
    }
}

TEST_F(ZelkorAPIRequests, NetworkStatusCheckedComesAfterTheFinalLine) {
    ZelkorAPI& api = StartClient(false);
    int at = -1;
    // Notes how many lines exist when the event fires. With 12 lines captured, at is 12 and the
    // newest line has index 11, so the expected position is at - 1.
    api.NetworkStatusChecked.Subscribe(
        [&](ZelkorAPI&) { at = static_cast<int>(log_->Lines().size()); });
    ASSERT_TRUE(StepUntil([&] { return at >= 0; }));
    EXPECT_EQ(LineOf("ZelkorAPI:Network available:True"), at - 1);
}

TEST_F(ZelkorAPIRequests, RefusesALanguageNameThatIsNotPlainLetters) {
    ZelkorAPI& api = StartClient(false);
    ASSERT_TRUE(StepUntil([this] { return NetworkChecked(); }));
    const size_t before = server_.Requests().size();
    bool failed = false;
    // The name is refused while the sequence is being started: failed is already true before
    // another frame runs. The three frames afterwards give a wrongly sent request time to reach
    // the server.
    api.StartSequence(api.GetLocalization("../../etc", nullptr, [&] { failed = true; }));
    EXPECT_TRUE(failed);
    rt().RunFrames(3);
    EXPECT_EQ(server_.Requests().size(), before);
}

// Reading must cope with bodies that are empty, not JSON or not an object: they give a failed
// envelope with an empty code. The status is matched exactly, so "Success" with a capital is no
// success.
TEST(ServiceEnvelope, ReadsTheEnvelopeWhateverTheBody) {
    struct Case {
        const char* body;
        bool success;
        std::string code;
        // Code() is "" both for a missing message and for a null one; has_value() is false in both
        // cases too, so null counts as absent.
        bool hasMessage;
    };
    const Case cases[] = {
        {R"({"status":"success","data":{"a":1}})", true, "", false},
        {R"({"status":"error","message":"InvalidSign"})", false, "InvalidSign", true},
        {R"({"status":"error"})", false, "", false},
        {R"({"status":"error","message":null})", false, "", false},
        {R"({"data":{}})", false, "", false},
        {"not json", false, "", false},
        {"", false, "", false},
        {R"(["status","success"])", false, "", false},
        {R"({"status":"Success"})", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const wire::ServiceEnvelope e = wire::ServiceEnvelope::Read(c.body);
        EXPECT_EQ(e.success, c.success);
        EXPECT_EQ(e.Code(), c.code);
        EXPECT_EQ(e.message.has_value(), c.hasMessage);
    }
    EXPECT_EQ(wire::ServiceEnvelope::Read(R"({"status":"success","data":{"a":1}})").data["a"], 1);
}

}  // namespace
}  // namespace service::test
