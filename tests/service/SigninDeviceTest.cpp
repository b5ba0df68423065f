/*
 * Runs the device sign-in against the scripted server and checks its outcome, the stored records,
 * the requests sent and the order of log lines. A successful sign-in marks the device as
 * confirmed, fetches the user and only then reports success; a refusal or a lost connection ends
 * it with a code or a transport error. Several tests also search the log and the data directory
 * for the password, which must appear in neither.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "service/SigninDevice.h"
#include "service/ZelkorAPIDeviceInfo.h"
#include "tests/service/ServiceFixture.h"

namespace service::test {
namespace {

// Distinctive enough to be searched for as plain text in logs and files.
constexpr const char* kPassword = "pa55-Word!";

std::string UserReply(const std::string& data) {
    return "{\"status\":\"success\",\"data\":" + data + "}";
}

class SigninDeviceTest : public ServiceFixture {
  protected:
    struct Outcome {
        bool succeeded = false;
        bool failed = false;
        std::string code;
        std::optional<std::string> transportError;
    };

    // Returns once a callback has fired. The callbacks refer to the local result, so stepping has
    // to finish first.
    Outcome Signin(ZelkorAPI& api, const std::string& email = "ann@example.com") {
        Outcome out;
        api.StartSequence(SigninDevice(
            api, email, kPassword, [&out] { out.succeeded = true; },
            [&out](const std::string& code, const std::optional<std::string>& ex) {
                out.failed = true;
                out.code = code;
                out.transportError = ex;
            }));
        EXPECT_TRUE(StepUntil([&out] { return out.succeeded || out.failed; }));
        return out;
    }

    // Looks through the current run's log and the contents of every regular file below the data
    // directory, which also holds what earlier runs of the same test wrote.
    bool PasswordAnywhere() {
        for (const auto& line : log_->Lines())
            if (line.text.find(kPassword) != std::string::npos) return true;
        for (auto it = std::filesystem::recursive_directory_iterator(root_ / "data");
             it != std::filesystem::recursive_directory_iterator(); ++it)
            if (it->is_regular_file() && ReadFile(it->path()).find(kPassword) != std::string::npos)
                return true;
        return false;
    }
};

TEST(SigninData, KeysInTheServiceOrder) {
    // The text is compared whole, so the order of the keys matters, and an empty token is still
    // sent as a key.
    const std::string body = ZelkorAPIDeviceInfo::SigninData{"a@b.cd", "secret1", ""}.ToJson();
    EXPECT_EQ(body, R"({"email":"a@b.cd","password":"secret1","deviceToken":""})");
}

TEST_F(SigninDeviceTest, SuccessRecordsTheDeviceThenFetchesTheUserBeforeReporting) {
    server_.Script("/v3/users/signin/device", Reply{200, "{\"status\":\"success\"}"});
    // The percentage is sent as text here and has to arrive as the number 40.
    server_.Script("/v3/users/",
                   Reply{200, UserReply(R"({"statusName":"wait_confirm","percentFillProfile":"40",
                                           "profile":{"firstname":"Ann","lastname":"Lee"}})")});
    ZelkorAPI& api = StartClient();
    const Outcome out = Signin(api);
    ASSERT_TRUE(out.succeeded);
    EXPECT_EQ(api.CurrentDeviceStatus(), "confirmed");
    EXPECT_EQ(api.CurrentUserStatus(), "wait_confirm");
    EXPECT_EQ(api.UserName(), "Ann Lee");
    EXPECT_EQ(api.PercentFillProfile(), 40);
    EXPECT_TRUE(log_->Contains("ZelkorAPI:User is waiting confirmation"));

    const auto requests = server_.Requests();
    // Other requests, such as the ping, are in the record too, so the sign-in is looked up by
    // path.
    const auto signin = std::find_if(requests.begin(), requests.end(), [](const Received& r) {
        return r.path == "/v3/users/signin/device";
    });
    ASSERT_NE(signin, requests.end());
    EXPECT_EQ(signin->method, "POST");
    // With exceptions turned off, a malformed body gives a discarded value instead of throwing.
    auto body = nlohmann::json::parse(signin->body, nullptr, false);
    EXPECT_EQ(body.value("email", ""), "ann@example.com");
    EXPECT_EQ(body.value("password", ""), kPassword);
    EXPECT_EQ(server_.Count("/v3/users/"), 1u);

    // The user step's line comes before the sign-in's own, which comes last.
    const int userLine = LineOf("UserInfoRequest: Success");
    const int doneLine = LineOf("SigninDevice: Success");
    // Makes sure the user line was found; with -1 the next comparison would hold for any sign-in
    // line.
    ASSERT_GE(userLine, 0);
    EXPECT_GT(doneLine, userLine);
    EXPECT_FALSE(PasswordAnywhere());
}

TEST_F(SigninDeviceTest, AFailedUserStepStillEndsInSuccessAndKeepsTheDeviceStatus) {
    server_.Script("/v3/users/signin/device", Reply{200, "{\"status\":\"success\"}"});
    // The sign-in itself has already been accepted, so this error is logged but changes neither
    // the outcome nor the device status.
    server_.Script("/v3/users/",
                   Reply{500, "{\"status\":\"error\",\"message\":\"DatabaseError\"}"});
    ZelkorAPI& api = StartClient();
    ASSERT_TRUE(Signin(api).succeeded);
    EXPECT_EQ(api.CurrentDeviceStatus(), "confirmed");
    EXPECT_TRUE(log_->Contains("UserInfoRequest: Failed"));
    EXPECT_TRUE(log_->Contains("ZelkorAPI:DatabaseError"));
    EXPECT_TRUE(log_->Contains("SigninDevice: Success"));
}

TEST_F(SigninDeviceTest, ARefusalHandsOverTheExactCodeAndAsksNothingMore) {
    for (const char* code : {"UserNotConfirmed", "userOrPasswordNotFound"}) {
        // Scripting the path again replaces the reply of the previous pass.
        server_.Script(
            "/v3/users/signin/device",
            Reply{200, std::string("{\"status\":\"error\",\"message\":\"") + code + "\"}"});
        ZelkorAPI& api = StartClient();
        const Outcome out = Signin(api);
        ASSERT_TRUE(out.failed) << code;
        EXPECT_EQ(out.code, code);
        EXPECT_FALSE(out.transportError);
        // No pass of this test gets as far as the user step, so the total over all runs stays
        // zero.
        EXPECT_EQ(server_.Count("/v3/users/"), 0u);
        EXPECT_NE(api.CurrentDeviceStatus(), "confirmed");
        EXPECT_TRUE(log_->Contains(std::string("ZelkorAPI:") + code));
        // Gives the next code a new runtime and log; after the last pass it also prepares the case
        // without a message.
        NewRun();
    }
    // No message at all: an empty code.
    server_.Script("/v3/users/signin/device", Reply{200, "{\"status\":\"error\"}"});
    const Outcome out = Signin(StartClient());
    ASSERT_TRUE(out.failed);
    EXPECT_EQ(out.code, "");
    // The log searched is that of the last run only, while the data directory covers all three.
    EXPECT_FALSE(PasswordAnywhere());
}

TEST_F(SigninDeviceTest, NoResponseGivesTheTransportErrorAndNoCode) {
    // The run already exists, so its settings are changed directly, before the client starts.
    // Nothing is expected to listen on this port, so the connection fails.
    rt().ClassState<ServiceSettings>().serviceUrl = "http://127.0.0.1:9";
    ZelkorAPI& api = StartClient();
    const Outcome out = Signin(api);
    ASSERT_TRUE(out.failed);
    EXPECT_EQ(out.code, "");
    // Has to hold before the next line looks inside the optional.
    ASSERT_TRUE(out.transportError);
    EXPECT_FALSE(out.transportError->empty());
    EXPECT_TRUE(log_->Contains("ZelkorAPI:Error processing /v3/users/signin/device:"));
    EXPECT_FALSE(PasswordAnywhere());
}

}  // namespace
}  // namespace service::test
