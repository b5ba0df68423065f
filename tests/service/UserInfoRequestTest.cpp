/*
 * Runs the user-info request against a scripted server and checks what its answer leaves in the
 * client's local records. A test scripts a reply for "/v3/users/", starts a client, runs the
 * request as a sequence and steps frames until one of the two callbacks has counted. The table
 * covers answers the request accepts, down to an empty data object; the last test covers a
 * refusal, which must leave the stored name alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "service/UserInfoRequest.h"
#include "tests/service/ServiceFixture.h"

namespace service::test {
namespace {

using UserInfoRequestTest = ServiceFixture;

TEST_F(UserInfoRequestTest, AnswersFillTheLocalRecords) {
    struct Case {
        const char* name;
        // Pasted unquoted into the envelope as the value of "data", so it has to be valid JSON by
        // itself.
        std::string data;
        // First name, a space, last name: with both missing the record is " ", not "", and a null
        // part counts as missing.
        std::string userName;
        std::string userStatus;  // expected record
        bool deviceConfirmed;
        // Text is accepted when it is a whole number: "35" gives 35, while "35.5" and an array
        // give 0 without failing the request.
        int percent;
    };
    const Case cases[] = {
        {"no profile", R"({})", " ", "", false, 0},
        {"first name only", R"({"profile":{"firstname":"Ann"}})", "Ann ", "", false, 0},
        {"last name only, null first", R"({"profile":{"firstname":null,"lastname":"Lee"}})", " Lee",
         "", false, 0},
        {"confirm sets both", R"({"statusName":"confirm","percentFillProfile":100})", " ",
         "confirm", true, 100},
        {"other word kept", R"({"statusName":"banned_for_now"})", " ", "banned_for_now", false, 0},
        {"empty status ignored", R"({"statusName":""})", " ", "", false, 0},
        {"percent as text", R"({"percentFillProfile":"35"})", " ", "", false, 35},
        {"percent not whole", R"({"percentFillProfile":"35.5"})", " ", "", false, 0},
        {"percent of another kind", R"({"percentFillProfile":[1]})", " ", "", false, 0},
    };
    for (const Case& c : cases) {
        server_.Script("/v3/users/",
                       Reply{200, "{\"status\":\"success\",\"data\":" + c.data + "}"});
        ZelkorAPI& api = StartClient(false);
        // The records live in the data folder, which outlasts a run.
        api.SetCurrentUserStatus("");
        api.SetCurrentDeviceStatus("");
        int ok = 0, failed = 0;
        api.StartSequence(UserInfoRequest(
            api, [&] { ++ok; }, [&] { ++failed; }));
        // Waiting for either callback lets a failing request end the wait at once, so the check
        // below reports it instead of a timeout.
        ASSERT_TRUE(StepUntil([&] { return ok + failed > 0; })) << c.name;
        EXPECT_EQ(ok, 1) << c.name;
        EXPECT_EQ(api.UserName(), c.userName) << c.name;
        EXPECT_EQ(api.CurrentUserStatus(), c.userStatus) << c.name;
        EXPECT_EQ(api.IsDeviceConfirmed(), c.deviceConfirmed) << c.name;
        EXPECT_EQ(api.IsUserConfirmed(), c.userStatus == "confirm") << c.name;
        EXPECT_EQ(api.PercentFillProfile(), c.percent) << c.name;
        NewRun();
    }
}

TEST_F(UserInfoRequestTest, ARefusalFailsWithoutTouchingTheName) {
    server_.Script("/v3/users/", Reply{200, R"({"status":"error","message":"DeviceNotFound"})"});
    ZelkorAPI& api = StartClient(false);
    // Stored beforehand so that a write by the refused request would show.
    api.SetUserName("Kept Name");
    int ok = 0, failed = 0;
    api.StartSequence(UserInfoRequest(
        api, [&] { ++ok; }, [&] { ++failed; }));
    ASSERT_TRUE(StepUntil([&] { return ok + failed > 0; }));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(api.UserName(), "Kept Name");
    EXPECT_TRUE(log_->Contains("ZelkorAPI:DeviceNotFound"));
    // The request goes to "/v3/users/" + the (empty) user id and logs under "/v3/users".
    EXPECT_EQ(server_.Requests().back().method, "GET");
    EXPECT_TRUE(log_->Contains("ZelkorAPI:/v3/users:Status Code:200"));
}

}  // namespace
}  // namespace service::test
