/*
 * Runs the sign-in dialog against a development service inside the test process, so that account
 * creation, the server, the client and the panel are exercised together. The command line writes
 * the account into a database file, and the server then opens that same file. The client is
 * started only after the server's address has been put in its settings. From there the test calls
 * the panel's handlers directly, steps frames until a reply has been handled, and reads the result
 * from labels, the client and the log.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "devservice/CommandLine.h"
#include "devservice/ServiceServer.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/Text.h"
#include "localization/ZelkorLocalization.h"
#include "tests/ui/UiFixture.h"
#include "ui/ZKUIBase.h"
#include "ui/ZKUIUserPanel.h"

namespace ui::test {
namespace {

using DevServiceSigninTest = UiFixture;

// The whole road against the development service: a user added with "adduser" signs in
// through the dialog, and the account tab shows the name.
TEST_F(DevServiceSigninTest, AUserAddedWithAdduserSignsInAndTheNameShows) {
    const std::string db = (root_ / "service.sqlite").string();
    const std::string passwordFile = (root_ / "password.txt").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the command reads it.
    std::ofstream(passwordFile) << "open-sesame\n";
    std::ostringstream out, err;
    ASSERT_EQ(devservice::CommandLine::Run(
                  {"adduser", "--db", db, "--email", "ann@example.com", "--password-file",
                   passwordFile, "--first", "Ann", "--last", "Lee", "--iterations", "1000"},
                  out, err),
              0)
        << err.str();

    devservice::ServiceServer::Settings s;
    s.databasePath = db;
    s.clients = {{"app-7", "s3cret"}};
    s.clock = clock_;
    s.log = [](const std::string&) {};
    devservice::ServiceServer server(s);
    const auto started = server.Start(0);
    ASSERT_TRUE(started) << started.Error();
    // The address is taken from the running server, so this has to come after Start and before the
    // client is created.
    rt().ClassState<service::ServiceSettings>().serviceUrl = server.BaseUrl();

    service::ZelkorAPI& api = StartClient(false);
    ASSERT_TRUE(Overlay());
    ZKUIBase::Instance()->OnCloseUpwardButtonclick();
    ZKUIBase::Instance()->OnAccountToggleClick();
    rt().RunFrames(20);
    ZKUIUserPanel& panel = *ZKUIUserPanel::Instance();

    // A wrong password first, then the right one.
    panel.OnLoginButtonClick();
    panel.EmailInputField->SetText("ann@example.com");
    panel.PasswordInputField->SetText("open-sesamE");
    panel.OnSendCredentialsButtonClick();
    // This flag drops once the attempt is over, whatever its outcome, so the error panel can be
    // checked straight after it.
    ASSERT_TRUE(StepUntil([&] { return !panel.loginProcessing; }));
    EXPECT_TRUE(panel.LoginPanelError->ActiveSelf());
    EXPECT_EQ(panel.LoginPanelErrorMessageText->GetComponent<engine::Text>()->text,
              localization::ZelkorLocalization::Get("fail_message_user_UserOrPasswordNotFound"));

    // Going back leaves the email as typed; only the password is entered again.
    panel.OnBackButtonClick();
    panel.PasswordInputField->SetText("open-sesame");
    panel.OnSendCredentialsButtonClick();
    ASSERT_TRUE(StepUntil([this] { return log_->Contains("SigninDevice: Success"); }));
    EXPECT_FALSE(panel.LoginPanel->ActiveSelf());
    // The name is the first and last names given to the command, joined by a space.
    EXPECT_EQ(api.UserName(), "Ann Lee");
    EXPECT_TRUE(api.IsDeviceConfirmed());
    EXPECT_EQ(panel.Owner()
                  .Find("MenuRoot/Panel/AccountPanel/UserName")
                  ->GetComponent<engine::Text>()
                  ->text,
              "Ann Lee");
    server.Stop();
}

}  // namespace
}  // namespace ui::test
