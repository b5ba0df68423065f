/*
 * Checks signing in, reading the signed-in user's data and registering through the web page.
 * Accounts come from the admin command or the registration form, and the tests then act as the one
 * client the fixture knows. A sign-in is remembered by the service for that client, so UserInfo
 * after SignInAs shows whose account now counts. The clock moves only when a test moves it: two
 * equal sign-ins in one test carry the same stamp and signature, and the second is a replay.
 */
#include <gtest/gtest.h>

#include "tests/devservice/ServiceFixture.h"

namespace devservice::test {

namespace {

using nlohmann::json;
using platform::HttpMethod;

class SignIn : public ServiceFixture {
  protected:
    // Takes raw text, so a test can also send bodies that are not JSON or lack fields.
    Reply SignInWith(const std::string& body) {
        return Send({HttpMethod::Post, "/v3/users/signin/device", "", body});
    }
    Reply SignInAs(const std::string& email, const std::string& password) {
        return SignInWith(
            json{{"email", email}, {"password", password}, {"deviceToken", ""}}.dump());
    }
    // Without an id the path ends in a slash and asks for the user this client is signed in as.
    Reply UserInfo(const std::string& id = "") {
        return Send({HttpMethod::Get, "/v3/users/" + id});
    }
};

TEST_F(SignIn, RefusalsCarryTheirCodes) {
    AddUser("ann@party.example", "right-pass");
    AddUser("wait@party.example", "right-pass", {"--status", "wait_confirm"});
    AddUser("never@party.example", "right-pass", {"--status", "not_confirmed"});
    // The rows also fix the order of the checks: JSON form, then e-mail and password format, then
    // the account. An unknown e-mail and a wrong password get the same code, so the answer does
    // not tell which accounts exist, and an account's status shows only to someone with the right
    // password.
    const struct {
        const char* label;
        std::string body;
        std::string code;
    } cases[] = {
        {"not JSON", "{email", "InvalidJsonData"},
        {"array", "[]", "InvalidJsonData"},
        {"email of wrong type", R"({"email":5,"password":"right-pass"})", "InvalidJsonData"},
        {"email missing", R"({"password":"right-pass"})", "InvalidFormatEmail"},
        {"plus in local part", R"({"email":"a+b@party.example","password":"right-pass"})",
         "InvalidFormatEmail"},
        {"password missing", R"({"email":"ann@party.example"})", "InvalidFormatPassword"},
        {"password of 5", R"({"email":"ann@party.example","password":"12345"})",
         "InvalidFormatPassword"},
        {"unknown e-mail", R"({"email":"bob@party.example","password":"right-pass"})",
         "UserOrPasswordNotFound"},
        {"wrong password", R"({"email":"ann@party.example","password":"wrong-pass"})",
         "UserOrPasswordNotFound"},
        {"waiting", R"({"email":"wait@party.example","password":"right-pass"})",
         "UserNotConfirmed"},
        {"not confirmed", R"({"email":"never@party.example","password":"right-pass"})",
         "UserNotConfirmed"},
        {"wrong password beats unconfirmed",
         R"({"email":"wait@party.example","password":"wrong-pass"})", "UserOrPasswordNotFound"},
    };
    // Each body is different, so no row can be mistaken for a replay of an earlier one while the
    // clock stands still.
    for (const auto& c : cases) {
        const Reply r = SignInWith(c.body);
        EXPECT_EQ(r.envelope.value("status", ""), "error") << c.label;
        EXPECT_EQ(r.Message(), c.code) << c.label;
    }
    // None of them signed the device in.
    EXPECT_EQ(UserInfo().Message(), "DeviceNotFound");
}

TEST_F(SignIn, SuccessSignsTheClientsDeviceInForUserInformation) {
    const std::string id = AddUser("Ann.Lee@party.example", "right-pass",
                                   {"--first", "Ann", "--last", "Lee", "--percent", "40"});
    // E-mail case is not the account's identity.
    const Reply r = SignInAs("ann.lee@party.example", "right-pass");
    ASSERT_TRUE(r.Success()) << r.http.body;
    EXPECT_EQ(r.http.statusCode, 200);

    // The empty id and the user's own id must lead to the same data.
    for (const std::string& asked : {std::string(), id}) {
        const Reply info = UserInfo(asked);
        ASSERT_TRUE(info.Success()) << info.http.body;
        const json& data = info.envelope["data"];
        EXPECT_EQ(data["statusName"], "confirm");
        EXPECT_EQ(data["percentFillProfile"], 40);
        // Compares the whole object, so an additional profile field would fail here too.
        EXPECT_EQ(data["profile"], (json{{"firstname", "Ann"}, {"lastname", "Lee"}}));
    }
    // The device is signed in by now, so another id is answered with UserNotFound and not
    // DeviceNotFound.
    EXPECT_EQ(UserInfo("someone-else").Message(), "UserNotFound");
}

TEST_F(SignIn, UserWithoutNamesHasNoProfile) {
    AddUser("plain@party.example", "right-pass");
    ASSERT_TRUE(SignInAs("plain@party.example", "right-pass").Success());
    const Reply info = UserInfo();
    ASSERT_TRUE(info.Success()) << info.http.body;
    // The key is left out altogether, not sent as null or as an empty object.
    EXPECT_FALSE(info.envelope["data"].contains("profile"));
    EXPECT_EQ(info.envelope["data"]["percentFillProfile"], 0);
}

TEST_F(SignIn, TheLastSignInOfAClientCounts) {
    AddUser("one@party.example", "right-pass", {"--first", "One"});
    AddUser("two@party.example", "right-pass", {"--first", "Two"});
    ASSERT_TRUE(SignInAs("one@party.example", "right-pass").Success());
    // Same client and same second as the sign-in before it, but another body and so another
    // signature, which keeps it from being a replay.
    ASSERT_TRUE(SignInAs("two@party.example", "right-pass").Success());
    EXPECT_EQ(UserInfo().envelope["data"]["profile"]["firstname"], "Two");
}

TEST_F(SignIn, SqlLookingInputIsOnlyData) {
    // The quote and bracket would end a string pasted into an SQL statement. The name has to come
    // back unchanged, and the password below must not act as a condition.
    const std::string name = "Robert'); DROP TABLE users;--";
    AddUser("bobby@party.example", "right-pass", {"--first", name});
    EXPECT_EQ(SignInAs("bobby@party.example", "' OR '1'='1").Message(), "UserOrPasswordNotFound");
    ASSERT_TRUE(SignInAs("bobby@party.example", "right-pass").Success());
    EXPECT_EQ(UserInfo().envelope["data"]["profile"]["firstname"], name);
}

TEST_F(SignIn, AReplayedSignInIsRefusedEvenAfterARestart) {
    AddUser("ann@party.example", "right-pass");
    // Has no timestamp of its own, so each Send signs it with the clock's time at that moment.
    const Call signIn{HttpMethod::Post, "/v3/users/signin/device", "",
                      json{{"email", "ann@party.example"}, {"password", "right-pass"}}.dump()};
    ASSERT_TRUE(Send(signIn).Success());
    // The same bytes again, inside the window: a copy, not an attempt.
    const Reply replay = Send(signIn);
    EXPECT_EQ(replay.http.statusCode, 409);
    EXPECT_EQ(replay.Message(), "RequestReplayed");
    // What was seen is kept in the store, not in the process.
    ASSERT_TRUE(StartServer());
    // The first sign-in was stamped T and the clock now shows T + 200. Setting old back by 200
    // gives stamp T and so the same signature as before. At 200 seconds it is still inside the
    // 300-second window, so the refusal is for the replay and not for expiry.
    clock->seconds += 200;
    Call old = signIn;
    old.timestamp = Now() - 200;
    EXPECT_EQ(Send(old).Message(), "RequestReplayed");
    // A fresh attempt signs afresh and goes through.
    EXPECT_TRUE(Send(signIn).Success());
    // Byte-identical GETs are legitimate (phones sharing a credential ping together).
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Send({HttpMethod::Get, "/v3/users/"}).Success()) << i;
}

TEST_F(SignIn, ASharedCredentialNeitherSignsInNorReadsUsers) {
    AddUser("ann@party.example", "right-pass", {"--first", "Ann"});
    ASSERT_TRUE(SignInAs("ann@party.example", "right-pass").Success());
    settings.sharedClients = {kClientId};
    // The database is kept, so Ann's sign-in from before the restart is still there for UserInfo
    // to find, and only the shared setting stands in the way.
    ASSERT_TRUE(StartServer());
    // Without this second the sign-in below would be byte for byte the earlier one, and could be
    // refused as a replay instead.
    clock->seconds += 1;
    for (const Reply& r : {SignInAs("ann@party.example", "right-pass"), UserInfo()}) {
        EXPECT_EQ(r.http.statusCode, 403) << r.http.body;
        EXPECT_EQ(r.Message(), "SharedCredential");
        // The refusal must not carry any of the user's data along with it.
        EXPECT_EQ(r.http.body.find("Ann"), std::string::npos);
    }
    // Pings and uploads go on as before.
    EXPECT_TRUE(Send({HttpMethod::Get, "/v3/_ping"}).Success());
    EXPECT_TRUE(Send({HttpMethod::Post, "/v3/events/batch", "", "[]"}).Success());
}

// The page behind the app's registration link: an account made there signs in at once, and a
// refused form comes back with the reason and the e-mail kept, made safe for HTML.
TEST_F(SignIn, TheRegistrationPageMakesAnAccountThatSignsIn) {
    const Reply page = Send({HttpMethod::Get, "/register"});
    EXPECT_EQ(page.http.statusCode, 200);
    EXPECT_NE(page.http.body.find("<form method=\"post\" action=\"/register\">"),
              std::string::npos);
    // The first form decodes to the e-mail "<b>", which has to come back in the input field as
    // text and not as a tag. The second has a password of five characters, one short of the least
    // allowed.
    const struct {
        const char* label;
        std::string form;
        long status;
        const char* shows;
    } refused[] = {
        {"bad e-mail", "email=%3Cb%3E&password=right-pass", 400, "value=\"&lt;b&gt;\""},
        {"short password", "email=cy%40party.example&password=12345", 400, "6 characters"},
    };
    for (const auto& c : refused) {
        const Reply r = Send({HttpMethod::Post, "/register", "", c.form});
        EXPECT_EQ(r.http.statusCode, c.status) << c.label;
        EXPECT_NE(r.http.body.find(c.shows), std::string::npos) << c.label << r.http.body;
    }
    // In form encoding %40 is "@" and "+" is a blank, so the password is "right pass". Signing in
    // below with the blank shows that the page decoded it before storing.
    const std::string form =
        "email=cy%40party.example&password=right+pass&firstname=Cy&lastname=Ng";
    const Reply made = Send({HttpMethod::Post, "/register", "", form});
    EXPECT_EQ(made.http.statusCode, 200);
    EXPECT_NE(made.http.body.find("cy@party.example"), std::string::npos);
    // The same form again is refused, and the sign-in after it shows that the first account is
    // unharmed.
    EXPECT_EQ(Send({HttpMethod::Post, "/register", "", form}).http.statusCode, 409);
    EXPECT_TRUE(SignInAs("cy@party.example", "right pass").Success());
    const Reply info = UserInfo();
    EXPECT_EQ(info.envelope["data"]["profile"].value("firstname", ""), "Cy");
}

}  // namespace
}  // namespace devservice::test
