/*
 * Feeds the service client broken connections and malformed JSON, then checks what it logs, stores
 * and reports. Malformed bodies come from the fixture's scripted server with status 200, while
 * transport faults come from a raw server that takes its place for one run. Each case begins a new
 * run, starts the client and steps frames until the ping, sign-in or user fetch has ended. The
 * transport table is shared by all three operations, so a row added to it has to hold for each of
 * them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/SigninDevice.h"
#include "service/UserInfoRequest.h"
#include "tests/platform/RawReplyServer.h"
#include "tests/service/ServiceFixture.h"

namespace service::test {
namespace {

using platform::test::RawReplyServer;

// Nested far deeper than any reply; small enough to pass the body cap many times over.
std::string Deep(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The data is pasted in as it stands, so a caller can pass any JSON value or deliberately odd
// text.
std::string Success(const std::string& data) {
    return "{\"status\":\"success\",\"data\":" + data + "}";
}

// Transport faults for one path on a raw server; the other paths answer as a healthy service.
struct TransportCase {
    const char* name;
    std::optional<std::string> bytes;  // none: accepts and never answers
    // Matched directly after the label and its colon, so an empty string accepts whatever wording
    // follows.
    const char* error;                 // in the error line
    const char* reason;                // what the sign-in page shows
};

const std::vector<TransportCase>& TransportCases() {
    // The first row promises 1000 body bytes but sends 10. The large row sends 20971520 bytes
    // against a limit of 8388608. An empty string is a reply of no bytes, which differs from
    // nullopt, where the client has to give up by itself.
    static const std::vector<TransportCase> cases = {
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{\"status\":", "",
         "The connection to the service broke off."},
        {"headers cut short", "HTTP/1.1 200 OK\r\nContent-Type: appl",
         "the connection closed inside the response headers",
         "The connection to the service broke off."},
        {"closed without a word", "", "", "The service closed the connection without an answer."},
        {"20 MiB body", RawReplyServer::Response(200, std::string(20u << 20, ' ')),
         "response body exceeds the limit of 8388608 bytes", "The service's answer was too large."},
        {"silent", std::nullopt, "Timeout", "The service did not answer in time."},
    };
    return cases;
}

// Adds to the fixture a way to swap the scripted server for a broken one and to look for the
// client's error line.
class ServiceFault : public ServiceFixture {
  protected:
    // A new run against a raw server that breaks `path` in the case's way.
    std::unique_ptr<RawReplyServer> BreakPath(const std::string& path, const TransportCase& c) {
        // The caller has to keep the returned server alive while the run uses it. The callback
        // holds copies of the path and the case, so it does not depend on the arguments of this
        // call.
        auto raw = std::make_unique<RawReplyServer>(
            [path, c](const std::string& p) -> std::optional<std::string> {
                // The comparison is exact: breaking "/v3/users/" leaves "/v3/users/signin/device"
                // healthy.
                if (p == path) return c.bytes;
                if (p == "/v3/_ping")
                    return RawReplyServer::Response(200, ScriptedServer::PingReply());
                return RawReplyServer::Response(200, R"({"status":"success","data":{}})");
            });
        EXPECT_TRUE(raw->Ok());
        // NewRun copies this address into the new run's settings, so it has to be set first.
        serviceUrl_ = raw->Url();
        NewRun();
        // Set after NewRun, which builds a new runtime and with it new settings. The short limit
        // makes the silent case end in 0.4 seconds, well within the 20 seconds StepUntil allows.
        rt().ClassState<ServiceSettings>().http.totalTimeoutSeconds = 0.4;
        return raw;
    }
    bool HasLine(const std::string& label, const char* error) {
        return log_->Contains("ZelkorAPI:Error processing " + label + ":" + error);
    }
};

TEST_F(ServiceFault, APingWithoutAWholeAnswerIsTheNoResponsePath) {
    for (const TransportCase& c : TransportCases()) {
        SCOPED_TRACE(c.name);
        auto raw = BreakPath("/v3/_ping", c);
        StartClient();
        ASSERT_TRUE(StepUntil([this] { return NetworkChecked(); }));
        EXPECT_FALSE(ZelkorAPI::NetworkAvailable());
        EXPECT_EQ(advert_->starts, 1);  // the start-up went on
        EXPECT_TRUE(HasLine("/v3/_ping", c.error));
        // The error has to be logged before the verdict. Both lines are known to exist by now, so
        // a -1 from LineOf cannot satisfy the comparison unnoticed.
        EXPECT_LT(LineOf("ZelkorAPI:Error processing /v3/_ping:"),
                  LineOf("ZelkorAPI:Network available:False"));
        // A status line belongs to a complete answer, and none of these cases delivers one.
        EXPECT_FALSE(log_->Contains("ZelkorAPI:/v3/_ping:Status Code:"));
    }
}

TEST_F(ServiceFault, APingReplyThatIsNotAPingAnswerLeavesTheServiceUnreachable) {
    struct Case {
        const char* name;
        std::string body;
        bool available;
    };
    // Only an integer ping counts as an answer, and its value does not matter: -1 and
    // 18446744073709551615, the largest unsigned 64-bit number, both pass, while 1.5, true and
    // null do not. The deep bodies hold about 400000 bytes, far below the body limit, so it is
    // their nesting that is being tested.
    const Case cases[] = {
        {"truncated JSON", R"({"status":"success","data":{"ping":1)", false},
        {"JSON array", R"([{"status":"success","data":{"ping":1}}])", false},
        {"status a number", R"({"status":5,"data":{"ping":1}})", false},
        {"data a string", R"({"status":"success","data":"x"})", false},
        {"data null", R"({"status":"success","data":null})", false},
        {"no ping", R"({"status":"success","data":{}})", false},
        {"ping null", Success(R"({"ping":null})"), false},
        {"ping true", Success(R"({"ping":true})"), false},
        {"ping a fraction", Success(R"({"ping":1.5})"), false},
        {"ping an object", Success(R"({"ping":{"ping":1}})"), false},
        {"deep data", Success(Deep(200000)), false},
        {"deep message", "{\"status\":\"error\",\"message\":" + Deep(200000) + "}", false},
        {"empty body", "", false},
        {"ping negative", Success(R"({"ping":-1})"), true},
        {"ping past 64 bits signed", Success(R"({"ping":18446744073709551615})"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the previous case's reply; the scripted server outlives the runs, whereas the
        // log is new in each.
        server_.Script("/v3/_ping", Reply{200, c.body});
        NewRun();
        StartClient();
        ASSERT_TRUE(StepUntil([this] { return NetworkChecked(); }));
        EXPECT_EQ(ZelkorAPI::NetworkAvailable(), c.available);
        EXPECT_EQ(advert_->starts, 1);
        EXPECT_EQ(log_->Contains("ZelkorAPI:Server unavailable"), !c.available);
        // The status line is expected even for a refused body, which tells a bad answer from a
        // missing one.
        EXPECT_TRUE(log_->Contains("ZelkorAPI:/v3/_ping:Status Code:200"));
    }
}

class SigninFault : public ServiceFault {
  protected:
    // What the two sign-in callbacks reported. The transport error stays empty when the service
    // did answer, even if it refused.
    struct Outcome {
        bool succeeded = false;
        bool failed = false;
        std::string code;
        std::optional<std::string> transportError;
    };
    // Starts the sign-in as a sequence and steps frames until one callback fires. The callbacks
    // write into the local result by reference, so the wait has to come before the return.
    Outcome Signin(ZelkorAPI& api) {
        Outcome out;
        api.StartSequence(SigninDevice(
            api, "ann@example.com", "pa55-Word!", [&out] { out.succeeded = true; },
            [&out](const std::string& code, const std::optional<std::string>& ex) {
                out.failed = true;
                out.code = code;
                out.transportError = ex;
            }));
        EXPECT_TRUE(StepUntil([&out] { return out.succeeded || out.failed; }));
        // Let a chain that should not exist show itself.
        rt().RunFrames(3);
        return out;
    }
};

TEST_F(SigninFault, AnUnreadableAnswerIsARefusalWithTheCodeItCarries) {
    struct Case {
        const char* name;
        std::string body;
        const char* code;
    };
    // The code is taken from the message even when the status is unusable. A message that is not
    // text is handed over as its JSON text, so 5 becomes "5" and an object becomes {"code":"X"};
    // null, a missing message or an unreadable body gives an empty code.
    const Case cases[] = {
        {"not JSON", "<html>502 Bad Gateway</html>", ""},
        {"truncated JSON", R"({"status":"success")", ""},
        {"JSON array", R"(["success"])", ""},
        {"status a number", R"({"status":5,"message":"UserNotConfirmed"})", "UserNotConfirmed"},
        {"message a number", R"({"status":"error","message":5})", "5"},
        {"message null", R"({"status":"error","message":null})", ""},
        {"message an object", R"({"status":"error","message":{"code":"X"}})", R"({"code":"X"})"},
        {"deep message", "{\"status\":\"error\",\"message\":" + Deep(200000) + "}", ""},
        {"empty body", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.Script("/v3/users/signin/device", Reply{200, c.body});
        NewRun();
        ZelkorAPI& api = StartClient();
        // Starts from a known empty status, so the check after the sign-in shows that a refusal
        // wrote nothing.
        api.SetCurrentDeviceStatus("");
        // The server's record spans all cases, so the check below compares against this count
        // instead of zero.
        const size_t userRequests = server_.Count("/v3/users/");
        const Outcome out = Signin(api);
        EXPECT_TRUE(out.failed);
        EXPECT_FALSE(out.succeeded);
        EXPECT_EQ(out.code, c.code);
        EXPECT_FALSE(out.transportError);
        EXPECT_EQ(api.CurrentDeviceStatus(), "");
        EXPECT_EQ(server_.Count("/v3/users/"), userRequests);
        EXPECT_FALSE(log_->Contains("SigninDevice: Success"));
    }
}

TEST_F(SigninFault, ASuccessWithOddDataStillSignsIn) {
    // Sign-in depends on the status alone, so data of any kind has to be accepted. The user reply
    // is scripted as well because a successful sign-in goes on to fetch the user.
    for (const char* data : {R"("x")", "null", "[1,2]", R"({"token":5})"}) {
        SCOPED_TRACE(data);
        server_.Script("/v3/users/signin/device", Reply{200, Success(data)});
        server_.Script("/v3/users/", Reply{200, Success(R"({"statusName":"confirm"})")});
        NewRun();
        ZelkorAPI& api = StartClient();
        api.SetCurrentDeviceStatus("");
        const Outcome out = Signin(api);
        EXPECT_TRUE(out.succeeded);
        EXPECT_EQ(api.CurrentDeviceStatus(), "confirmed");
        EXPECT_TRUE(log_->Contains("UserInfoRequest: Success"));
    }
}

TEST_F(SigninFault, NoWholeAnswerHandsOverTheTransportError) {
    for (const TransportCase& c : TransportCases()) {
        SCOPED_TRACE(c.name);
        auto raw = BreakPath("/v3/users/signin/device", c);
        ZelkorAPI& api = StartClient();
        api.SetCurrentDeviceStatus("");
        const Outcome out = Signin(api);
        EXPECT_TRUE(out.failed);
        EXPECT_EQ(out.code, "");
        // Stops the test here when there is no error, since the next line dereferences the
        // optional.
        ASSERT_TRUE(out.transportError);
        EXPECT_EQ(*out.transportError, c.reason);  // no host, port or library wording
        EXPECT_TRUE(HasLine("/v3/users/signin/device", c.error));
        EXPECT_EQ(api.CurrentDeviceStatus(), "");
        // Each case has its own raw server, so the count starts at zero and no baseline is needed.
        EXPECT_EQ(raw->Count("/v3/users/"), 0u);
    }
}

class UserInfoFault : public ServiceFault {
  protected:
    // Records as an earlier sign-in left them.
    void Seed(ZelkorAPI& api) {
        // These values differ from what the replies in the tests below would store, so a field
        // that was wrongly applied shows up.
        api.SetUserName("Kept Name");
        api.SetCurrentUserStatus("wait_confirm");
        api.SetCurrentDeviceStatus("");
        api.SetPercentFillProfile(40);
    }
    // 1 for success, -1 for failure.
    int Fetch(ZelkorAPI& api) {
        // Zero means that neither callback has run. If the wait times out it is returned as it is
        // and matches neither expected outcome.
        int outcome = 0;
        api.StartSequence(UserInfoRequest(
            api, [&] { outcome = 1; }, [&] { outcome = -1; }));
        EXPECT_TRUE(StepUntil([&] { return outcome != 0; }));
        return outcome;
    }
    void ExpectSeedKept(ZelkorAPI& api, bool nameKept) {
        // A name built from two missing parts is the single space that joins them.
        EXPECT_EQ(api.UserName(), nameKept ? "Kept Name" : " ");
        EXPECT_EQ(api.CurrentUserStatus(), "wait_confirm");
        EXPECT_FALSE(api.IsDeviceConfirmed());
        EXPECT_EQ(api.PercentFillProfile(), 40);
    }
};

TEST_F(UserInfoFault, FieldsOfTheWrongKindAreSkippedAndTheNameIsStillWritten) {
    struct Case {
        const char* name;
        std::string data;
        std::string userName;
    };
    // A bad field is skipped without failing the fetch, but the name is written regardless: first
    // name, space, last name, with an empty part for whatever is unusable. "Ann" with an object as
    // last name gives "Ann ", and no usable names give " ". 99999999999 does not fit an int,
    // either as a number or as text.
    const Case cases[] = {
        {"data a string", R"("x")", " "},
        {"data an array", R"([{"statusName":"confirm"}])", " "},
        {"data null", "null", " "},
        {"status a number", R"({"statusName":5})", " "},
        {"status null", R"({"statusName":null})", " "},
        {"status an array", R"({"statusName":["confirm"]})", " "},
        {"status an object", R"({"statusName":{"name":"confirm"}})", " "},
        {"percent null", R"({"percentFillProfile":null})", " "},
        {"percent true", R"({"percentFillProfile":true})", " "},
        {"percent a fraction", R"({"percentFillProfile":12.5})", " "},
        {"percent past int", R"({"percentFillProfile":99999999999})", " "},
        {"percent text past int", R"({"percentFillProfile":"99999999999"})", " "},
        {"percent empty text", R"({"percentFillProfile":""})", " "},
        {"profile a string", R"({"profile":"Ann Lee"})", " "},
        {"profile an array", R"({"profile":["Ann","Lee"]})", " "},
        {"names numbers", R"({"profile":{"firstname":5,"lastname":6}})", " "},
        {"last name an object", R"({"profile":{"firstname":"Ann","lastname":{"x":1}}})", "Ann "},
        {"nested profile", R"({"profile":)" + Deep(30) + "}", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.Script("/v3/users/", Reply{200, Success(c.data)});
        NewRun();
        ZelkorAPI& api = StartClient(false);
        Seed(api);
        // The fetch still counts as a success, because the status of the reply is good.
        EXPECT_EQ(Fetch(api), 1);
        EXPECT_EQ(api.UserName(), c.userName);
        EXPECT_EQ(api.CurrentUserStatus(), "wait_confirm");
        EXPECT_FALSE(api.IsDeviceConfirmed());
        EXPECT_EQ(api.PercentFillProfile(), 40);
    }
}

TEST_F(UserInfoFault, AnUnreadableAnswerFailsAndTouchesNoRecord) {
    // Here the reply as a whole is unusable: broken JSON, an array at the top, a status that is
    // missing or not text, or extreme nesting. Unlike a single bad field, this leaves even the
    // name untouched.
    for (const std::string& body :
         {std::string("not json"), std::string(R"({"status":"success","data":{"statusName")"),
          std::string(R"([{"status":"success"}])"), std::string(R"({"status":5,"data":{}})"),
          std::string(R"({"data":{"statusName":"confirm"}})"), std::string(""),
          Success(Deep(200000))}) {
        // Shortened because the deep body would put some 400000 characters into a failure message.
        SCOPED_TRACE(body.substr(0, 40));
        server_.Script("/v3/users/", Reply{200, body});
        NewRun();
        ZelkorAPI& api = StartClient(false);
        Seed(api);
        EXPECT_EQ(Fetch(api), -1);
        ExpectSeedKept(api, true);
        // The log label has no trailing slash, although the path requested is "/v3/users/".
        EXPECT_TRUE(log_->Contains("ZelkorAPI:/v3/users:Status Code:200"));
    }
}

TEST_F(UserInfoFault, NoWholeAnswerFailsAndTouchesNoRecord) {
    for (const TransportCase& c : TransportCases()) {
        SCOPED_TRACE(c.name);
        // The path carries the trailing slash here, while the label passed to HasLine below does
        // not.
        auto raw = BreakPath("/v3/users/", c);
        ZelkorAPI& api = StartClient(false);
        Seed(api);
        EXPECT_EQ(Fetch(api), -1);
        ExpectSeedKept(api, true);
        EXPECT_TRUE(HasLine("/v3/users", c.error));
    }
}

}  // namespace
}  // namespace service::test
