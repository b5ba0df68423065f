/*
 * Drives the account panel of the menu overlay by calling its click handlers and typing into its
 * fields, against a scripted sign-in server. Setup writes the settings, starts a client,
 * instantiates the overlay and brings up the account tab. A test then usually scripts a reply,
 * signs in and steps the runtime until the panel's processing flag drops, because the request is
 * still pending when the send handler returns. Results are read from object visibility, tracked
 * events, the log, the recorded URLs and the server's request counts. The closing tests check mail
 * links and settings parsing without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/canvas/InputField.h"
#include "engine/canvas/Text.h"
#include "localization/TextLocalization.h"
#include "localization/ZelkorLocalization.h"
#include "platform/UrlHandler.h"
#include "tests/ui/UiFixture.h"
#include "ui/SupportMail.h"
#include "ui/UiSettings.h"
#include "ui/ZKUIBase.h"
#include "ui/ZKUIUserPanel.h"

namespace ui::test {
namespace {

// Nine characters long: the masking test expects nine asterisks, so a change of length has to be
// carried over there. The success test searches log lines and files for this text, so keep it
// unlike anything else they contain.
constexpr const char* kPassword = "s3cr3t-Pw";

class UserPanelTest : public UiFixture {
  protected:
    // The language table and the settings are in place before the overlay is instantiated. Later
    // tests change links through the panel's own fields, not through these settings.
    void SetUp() override {
        UiFixture::SetUp();
        CopyAsset("resources/Localization/English.txt");
        auto& settings = rt().ClassState<UiSettings>();
        settings.registerUrl = "https://accounts.example.com/register";
        settings.supportAddress = "support@example.com";
        settings.deviceModel = "Desk 1";
        settings.operatingSystem = "Linux 6.1";
        tracker_ = &Tracker();
        api_ = &StartClient(false);
        ASSERT_TRUE(Overlay());
        // Replaces the program launch with a recorder. The last argument is the URL, and returning
        // success makes the panel treat the link as opened.
        rt().Get<platform::UrlHandler>().SetLauncher([this](const std::vector<std::string>& argv) {
            opened_.push_back(argv.back());
            return engine::Status::Success();
        });
        // Shown() needs every parent to be active too, so the overlay and its account tab must be
        // up before a test looks at the panel. The 20 frames let that change finish.
        ZKUIBase::Instance()->OnCloseUpwardButtonclick();
        ZKUIBase::Instance()->OnAccountToggleClick();
        rt().RunFrames(20);
    }

    // Dereferences the current instance, so it may be used only once the overlay exists; the
    // ASSERT_TRUE(Overlay()) calls come first for that reason.
    ZKUIUserPanel& Panel() { return *ZKUIUserPanel::Instance(); }
    // An empty reference counts as not shown, so a false result does not prove that the object
    // exists.
    bool Shown(const engine::Ref<engine::SceneObject>& o) { return o && o->ActiveInHierarchy(); }
    // Emptying both fields first lets a test sign in twice without the texts running together.
    // Submit ends the entry of a field: one call leaves one Form/Enter event for the address and
    // one for the password, and the clearing adds none.
    void Type(const std::string& email, const std::string& password) {
        Panel().EmailInputField->SetText("");
        Panel().PasswordInputField->SetText("");
        Panel().EmailInputField->TypeText(email);
        Panel().EmailInputField->Submit();
        Panel().PasswordInputField->TypeText(password);
        Panel().PasswordInputField->Submit();
    }
    // The label holds the text key while ErrorText() gives what is on screen. Comparing the two
    // tells a translated key from a message that is shown as it is.
    localization::TextLocalization& ErrorLabel() {
        return *Panel().LoginPanelErrorMessageText->GetComponent<localization::TextLocalization>();
    }
    std::string ErrorText() {
        return Panel().LoginPanelErrorMessageText->GetComponent<engine::Text>()->text;
    }
    // Registration events as "a/b/c".
    std::vector<std::string> Registrations() {
        // Events of other types are skipped, so unrelated tracking does not disturb the exact
        // lists compared below. An absent parameter becomes an empty part, but the three entries
        // themselves must exist.
        std::vector<std::string> out;
        for (const auto& e : tracker_->EventBatchList)
            if (e.eventType == 27)
                out.push_back(e.params[0].value_or("") + "/" + e.params[1].value_or("") + "/" +
                              e.params[2].value_or(""));
        return out;
    }
    // Returns with the request still pending. Script the reply before calling this, and step until
    // loginProcessing is false before checking the outcome.
    void SignIn() {
        Panel().OnLoginButtonClick();
        Type("ann@example.com", kPassword);
        Panel().OnSendCredentialsButtonClick();
    }
    // The refusal travels in the body of an HTTP 200 reply, so the panel must judge the status
    // field and not the HTTP code. The code is pasted into the JSON unescaped and must hold no
    // quotes or backslashes.
    void ScriptRefusal(const std::string& code) {
        server_.Script(
            "/v3/users/signin/device",
            service::test::Reply{200, "{\"status\":\"error\",\"message\":\"" + code + "\"}"});
    }

    // Both pointers belong to the current run. After Restart() they have to be set again, as the
    // transport test does.
    events::ZelkorAPIEvents* tracker_ = nullptr;
    service::ZelkorAPI* api_ = nullptr;
    std::vector<std::string> opened_;
};

TEST_F(UserPanelTest, TheFormShowsMaskedPasswordAndRecordsOnlyTheFormSteps) {
    Panel().OnLoginButtonClick();
    EXPECT_TRUE(Shown(Panel().LoginPanelStart));
    EXPECT_FALSE(Shown(Panel().LoginPanelWait));
    EXPECT_FALSE(Shown(Panel().LoginPanelError));
    Type("ann@example.com", kPassword);
    EXPECT_EQ(Panel().PasswordInputField->DisplayText(), std::string(9, '*'));
    EXPECT_EQ(Panel().PasswordInputField->textComponent->text, std::string(9, '*'));
    // The whole list is compared, so an extra event fails the test as surely as a missing one.
    EXPECT_EQ(Registrations(), (std::vector<std::string>{"Button/Click/Login", "Form/Enter/Email",
                                                         "Form/Enter/Password"}));
    // A scene binding that hands over the typed text cannot put the password in an event.
    Panel().OnFinishTextInput(std::string("pw=") + kPassword);
    EXPECT_EQ(Registrations().back(), "Form/Enter/Password");
}

TEST_F(UserPanelTest, InvalidInputNeverReachesTheServer) {
    struct Case {
        const char* email;
        const char* password;
    };
    // The valid address is paired with an empty and a five-character password. The empty address
    // and the one with a plus sign are paired with six characters, so there the address is the
    // part under test.
    const Case cases[] = {
        {"not an address", "12345"},  // the short password is refused first
        {"ann@example.com", ""},         {"ann@example.com", "12345"}, {"", "123456"},
        {"ann+x@example.com", "123456"},
    };
    for (const Case& c : cases) {
        Panel().OnLoginButtonClick();
        Panel().EmailInputField->SetText(c.email);
        Panel().PasswordInputField->SetText(c.password);
        // Clearing here ties the message found below to this row and not to an earlier one.
        log_->Clear();
        Panel().OnSendCredentialsButtonClick();
        EXPECT_TRUE(Shown(Panel().LoginInputError)) << c.email << " " << c.password;
        EXPECT_TRUE(Shown(Panel().LoginPanelStart));
        EXPECT_FALSE(Panel().loginProcessing);
        EXPECT_TRUE(log_->Contains("Email or password is empty or invalid"));
        // Typing again takes the hint away.
        Panel().EmailInputField->TypeText("x");
        EXPECT_FALSE(Shown(Panel().LoginInputError));
    }
    // A request sent by mistake would need some frames to get out, so the count is taken only
    // after these.
    rt().RunFrames(5);
    EXPECT_EQ(server_.Count("/v3/users/signin/device"), 0u);
}

TEST_F(UserPanelTest, EachFailureCodeShowsItsTextKey) {
    struct Case {
        const char* code;
        const char* key;
    };
    // Codes are matched with their case: "UserOrPasswordNotFound" has its own key, while the same
    // word with a small first letter falls back to start_error_http. Unknown and empty codes take
    // that fallback too.
    const Case cases[] = {
        {"InvalidSign", "start_error_http"},
        {"RequestExpired", "start_error_http"},
        {"UserOrPasswordNotFound", "fail_message_user_UserOrPasswordNotFound"},
        {"userOrPasswordNotFound", "start_error_http"},
        {"UserNotConfirmed", "fail_message_user_UserNotConfirmed"},
        {"DatabaseError", "fail_message_sys_DatabaseError"},
        {"DeviceNotFound", "fail_message_sys_DeviceNotFound"},
        {"InvalidFormatPassword", "fail_message_sys_InvalidFormatPassword"},
        {"InvalidDeviceToken", "fail_message_sys_InvalidDeviceToken"},
        {"InvalidJsonData", "fail_message_sys_InvalidJsonData"},
        {"InvalidFormatEmail", "fail_message_sys_InvalidFormatEmail"},
        {"SomethingNew", "start_error_http"},
        {"", "start_error_http"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZKUIUserPanel::GetSigninErrorLocalizationKey(c.code), c.key) << c.code;
    }
    // Through the server for two of them, with the text shown on the error page.
    for (const Case& c : {cases[2], cases[3]}) {
        // The two rows are picked by position: cases[2] has its own key and cases[3] takes the
        // fallback. A row inserted above them would change what is tested here.
        ScriptRefusal(c.code);
        SignIn();
        EXPECT_TRUE(Shown(Panel().LoginPanelWait));
        EXPECT_TRUE(Panel().loginProcessing);
        ASSERT_TRUE(StepUntil([this] { return !Panel().loginProcessing; })) << c.code;
        EXPECT_TRUE(Shown(Panel().LoginPanelError));
        EXPECT_FALSE(Shown(Panel().LoginPanelWait));
        EXPECT_EQ(ErrorLabel().Key, c.key);
        EXPECT_EQ(ErrorText(), localization::ZelkorLocalization::Get(c.key));
        EXPECT_FALSE(ErrorText().empty());
        Panel().OnBackButtonClick();  // back to the form
        EXPECT_TRUE(Shown(Panel().LoginPanelStart));
        EXPECT_FALSE(Shown(Panel().LoginPanelError));
    }
    // No user data is fetched after a refusal. The two sign-in requests lie below this path and
    // are not counted, so Count does not match by prefix.
    EXPECT_EQ(server_.Count("/v3/users/"), 0u);
}

TEST_F(UserPanelTest, ATransportFailureShowsItsOwnMessage) {
    // The new run replaces the one made in SetUp, so tracker, client and overlay are all built
    // again. The unreachable service URL has to be set before StartClient, or the client could
    // start with the fixture's server.
    Restart();
    rt().ClassState<service::ServiceSettings>().serviceUrl = "http://127.0.0.1:9";
    tracker_ = &Tracker();
    api_ = &StartClient(false);
    ASSERT_TRUE(Overlay());
    ZKUIBase::Instance()->OnCloseUpwardButtonclick();
    ZKUIBase::Instance()->OnAccountToggleClick();
    rt().RunFrames(20);
    SignIn();
    ASSERT_TRUE(StepUntil([this] { return !Panel().loginProcessing; }));
    EXPECT_TRUE(Shown(Panel().LoginPanelError));
    EXPECT_FALSE(ErrorText().empty());
    EXPECT_EQ(ErrorText(), ErrorLabel().Key);  // not a table key: the message itself
    EXPECT_NE(ErrorLabel().Key, "start_error_http");
    // A sentence for people: no address, port or library wording.
    EXPECT_EQ(ErrorText(), "Could not connect to the service.");
}

TEST_F(UserPanelTest, SuccessClosesTheDialogAndTheNameShows) {
    // Two replies are needed because a successful sign-in is followed by a request for the user.
    // The first confirms the device, the second carries the user's status and name.
    server_.Script("/v3/users/signin/device",
                   service::test::Reply{200, "{\"status\":\"success\"}"});
    server_.Script("/v3/users/",
                   service::test::Reply{200, R"({"status":"success","data":{"statusName":"confirm",
                       "profile":{"firstname":"Ann","lastname":"Lee"}}})"});
    SignIn();
    ASSERT_TRUE(StepUntil([this] { return log_->Contains("SigninDevice: Success"); }));
    EXPECT_FALSE(Shown(Panel().LoginPanel));
    EXPECT_FALSE(Panel().loginProcessing);
    EXPECT_TRUE(Shown(Panel().BackButton));
    EXPECT_TRUE(api_->IsDeviceConfirmed());
    EXPECT_TRUE(api_->IsUserConfirmed());
    // The name shows at once, without the tab being shown again; the password is gone.
    auto* name = Panel().Owner().Find("MenuRoot/Panel/AccountPanel/UserName");
    ASSERT_TRUE(name);
    // First and last name from the scripted profile are joined with one space.
    EXPECT_EQ(name->GetComponent<engine::Text>()->text, "Ann Lee");
    EXPECT_EQ(Panel().PasswordInputField->GetText(), "");

    // No line, event or file carries the password.
    for (const auto& line : log_->Lines())
        EXPECT_EQ(line.text.find(kPassword), std::string::npos) << line.text;
    // Tracked events are held in memory until now. Writing the batch puts them on disk, so the
    // walk below covers them as well.
    ASSERT_TRUE(tracker_->WriteBatchFile());
    for (auto it = std::filesystem::recursive_directory_iterator(root_ / "data");
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        if (it->is_regular_file()) {
            EXPECT_EQ(ReadFile(it->path()).find(kPassword), std::string::npos) << it->path();
        }
    }
}

TEST_F(UserPanelTest, WhileWaitingBackAndBackgroundKeepTheDialog) {
    server_.Script(
        "/v3/users/signin/device",
        service::test::Reply{200, R"({"status":"error","message":"DatabaseError"})", 800});
    SignIn();
    ASSERT_TRUE(Shown(Panel().LoginPanelWait));
    // Back is recorded even while it has no effect, and the background click records nothing of
    // this type, so the list grows by exactly one.
    const size_t before = Registrations().size();
    Panel().OnBackButtonClick();
    Panel().OnLoginBackgroundClick();
    EXPECT_TRUE(Shown(Panel().LoginPanelWait));
    EXPECT_TRUE(Shown(Panel().LoginPanel));
    const auto after = Registrations();
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back(), "Button/Click/Back");
    // Both clicks were ignored only because of the pending request; once it has ended the same
    // handlers work.
    ASSERT_TRUE(StepUntil([this] { return !Panel().loginProcessing; }));
    // Now the background closes it, and Back on the closed dialog closes the overlay.
    Panel().OnLoginBackgroundClick();
    EXPECT_FALSE(Shown(Panel().LoginPanel));
    // Back acts on the innermost open level. The dialog is already closed, so this call reaches
    // the overlay, which gets 20 frames to close.
    Panel().OnBackButtonClick();
    rt().RunFrames(20);
    EXPECT_FALSE(ZKUIBase::Instance()->IsOpen());
}

TEST_F(UserPanelTest, LinksOpenThroughTheUrlHandler) {
    Panel().OnRegisterLinkClick();
    Panel().OnSupportButtonLinkClick();
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_[0], "https://accounts.example.com/register");
    const std::string product = SupportMail::PercentEncode(rt().App().ProductName());
    // The body is built from percent-encoded lines: %3A%20 is a colon and a space, %0A a line
    // break. The colon at the very end belongs to the fixed text and stays plain.
    EXPECT_EQ(opened_[1],
              "mailto:support@example.com?subject=Troubleshooting&body=Application%3A%20" +
                  product +
                  "%0ADevice%3A%20Desk%201%0AOperating%20System%3A%20Linux%206.1%0A"
                  "Please%20describe%20your%20issue%20here:");
    // The support click came last, yet the newest event is still the register one, so opening the
    // mail link adds no event of this type.
    EXPECT_EQ(Registrations().back(), "Button/Click/Register");

    // A support address that is not a plain address opens nothing.
    Panel().SupportAddress = "support@example.com?cc=other@example.com";
    Panel().OnSupportButtonLinkClick();
    EXPECT_EQ(opened_.size(), 2u);
    EXPECT_TRUE(log_->Contains("the support address is missing or not an e-mail address"));
}

TEST_F(UserPanelTest, ALinkThatCannotOpenSaysSoOnScreen) {
    // Checked first because Shown() is also false for a missing object.
    ASSERT_TRUE(Panel().LinkErrorText);
    EXPECT_FALSE(Shown(Panel().LinkErrorText));
    // The launcher captures this by reference, so setting it later turns the installed launcher
    // from failing to succeeding.
    bool opens = false;
    rt().Get<platform::UrlHandler>().SetLauncher([&opens](const std::vector<std::string>&) {
        return opens ? engine::Status::Success() : engine::Status::Failure("no opener");
    });
    // The first row fails in the launcher, the other two have nothing to open. All three must end
    // in the same notice.
    const struct {
        const char* label;
        std::function<void()> click;
    } cases[] = {
        {"opener fails", [this] { Panel().OnRegisterLinkClick(); }},
        {"no page set",
         [this] { Panel().ZelkorNetworkRegisterURL.clear(), Panel().OnRegisterLinkClick(); }},
        {"no support address",
         [this] { Panel().SupportAddress.clear(), Panel().OnSupportButtonLinkClick(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Hides the notice of the row before, so each row has to bring it up by itself.
        Panel().StartPanel();
        EXPECT_FALSE(Shown(Panel().LinkErrorText));
        c.click();
        rt().RunFrames(1);
        EXPECT_TRUE(Shown(Panel().LinkErrorText));
        EXPECT_EQ(Panel().LinkErrorText->GetComponent<engine::Text>()->text,
                  localization::ZelkorLocalization::Get("account_link_failed"));
    }
    // A link that opens takes the notice away.
    opens = true;
    // The second row emptied this field, so it needs a value again before a link can open.
    Panel().ZelkorNetworkRegisterURL = "https://accounts.example.com/register";
    Panel().OnRegisterLinkClick();
    EXPECT_FALSE(Shown(Panel().LinkErrorText));
}

TEST(SupportMail, ValuesCannotAddHeadersOrRecipients) {
    // The values carry line breaks, separators and a second address. Each must come out encoded,
    // as data within the body.
    const std::string link =
        SupportMail::BuildLink("help@example.com", "Party\r\nBcc: spy@example.com",
                               "Phone&cc=spy@example.com", "OS?body=x#frag\n2");
    EXPECT_EQ(link.find('\n'), std::string::npos);
    EXPECT_EQ(link.find('\r'), std::string::npos);
    EXPECT_EQ(link.find(' '), std::string::npos);
    EXPECT_EQ(link.find('#'), std::string::npos);
    // Only the fixed separators remain.
    EXPECT_EQ(std::count(link.begin(), link.end(), '?'), 1);
    // One question mark starts the query, one ampersand parts subject from body, and the one at
    // sign belongs to the recipient.
    EXPECT_EQ(std::count(link.begin(), link.end(), '&'), 1);
    EXPECT_EQ(std::count(link.begin(), link.end(), '@'), 1);
    EXPECT_NE(link.find("Party%0D%0ABcc%3A%20spy%40example.com%0ADevice"), std::string::npos);
    EXPECT_NE(link.find("Phone%26cc%3Dspy%40example.com"), std::string::npos);
    EXPECT_NE(link.find("OS%3Fbody%3Dx%23frag%0A2%0A"), std::string::npos);
    EXPECT_TRUE(platform::UrlHandler::IsOpenable(link));
    // Encoding works byte by byte: the two UTF-8 bytes of one accented letter give two escapes,
    // while the four marks after it pass unchanged.
    EXPECT_EQ(SupportMail::PercentEncode("\xC3\xA9-_.~"), "%C3%A9-_.~");
}

TEST(UiSettingsRead, InstallationValues) {
    UiSettings s;
    ASSERT_TRUE(UiSettings::Read(nlohmann::json::parse(R"({"registerUrl": "https://r.example",
        "supportAddress": "s@example.com", "advertGameIdAndroid": "g1", "advertTestMode": false,
        "unrelated": 3})"),
                                 s));
    EXPECT_EQ(s.registerUrl, "https://r.example");
    EXPECT_EQ(s.supportAddress, "s@example.com");
    EXPECT_EQ(s.advertGameIdAndroid, "g1");
    // The JSON value false is stored as the number 0. The unknown key "unrelated" does not make
    // the read fail.
    EXPECT_EQ(s.advertTestMode, 0);
    // Starts from filled settings to show that a failed read leaves the earlier URL in place.
    UiSettings kept = s;
    const engine::Status bad =
        UiSettings::Read(nlohmann::json::parse(R"({"registerUrl": 5})"), kept);
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.Error(), "\"registerUrl\" must be a string");
    EXPECT_EQ(kept.registerUrl, "https://r.example");
}

}  // namespace
}  // namespace ui::test
