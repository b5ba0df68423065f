/*
 * Signs in to the operator dashboard over real sockets and checks who gets in, what the pages
 * reveal and what is counted. SetUp enables the dashboard before the base fixture starts the
 * server, then stores one operator through a connection of its own to the same database. SignIn
 * walks the whole form: it fetches the page, returns its wp_signin cookie with the hidden token
 * and yields the wp_session cookie, which Get then sends by hand. The HTTP client keeps no cookies
 * and follows no redirects here, so a request carries only what the test gives it and a 303 stays
 * visible.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "devservice/OperatorStore.h"
#include "devservice/PasswordHash.h"
#include "devservice/SqlConnection.h"
#include "tests/devservice/ServiceFixture.h"
#include "tests/platform/TestCertificate.h"

namespace devservice::test {

namespace {

using platform::HttpMethod;

constexpr const char* kOperator = "ops";
constexpr const char* kPassword = "operator-password-7";

// The dashboard as a browser meets it: cookies, forms and redirects over a real socket.
class DashboardHttp : public ServiceFixture {
  protected:
    void SetUp() override {
        // This has to come before the base SetUp, which starts the server from these settings.
        settings.dashboard = true;
        ServiceFixture::SetUp();
        auto db = SqlConnection::Open(settings.databasePath);
        ASSERT_TRUE(db) << db.Error();
        OperatorStore store(**db);
        // The store is prepared before the operator is added. The connection closes at the end of
        // SetUp, but the operator stays in the database for the server to find.
        const engine::Status prepared = store.Prepare();
        ASSERT_TRUE(prepared) << prepared.Error();
        ASSERT_EQ(store.AddOperator(kOperator, *PasswordHash::Make(kPassword, 1000), "UTC"),
                  OperatorStore::Added::Done);
    }

    httplib::Client Client(const std::string& base = {}) {
        // An empty base means the fixture's server at the time of the call, so the address is
        // right even after a restart on another port.
        httplib::Client c(base.empty() ? server->BaseUrl() : base);
        c.set_connection_timeout(5);
        c.set_read_timeout(10);
        return c;
    }

    // The response must be present; callers check that first. For "wp_signin=abc; Path=/" the name
    // has 9 characters, the value starts at 10 and the semicolon is at 13, so 13 - 9 - 1 = 3
    // characters are taken. Without a semicolon the length is huge and substr stops at the end of
    // the text.
    static std::string CookieFrom(const httplib::Result& r, const std::string& name) {
        for (const auto& [key, value] : r->headers) {
            if (key != "Set-Cookie" || value.rfind(name + "=", 0) != 0) continue;
            return value.substr(name.size() + 1, value.find(';') - name.size() - 1);
        }
        return {};
    }

    // Returns the header with its attributes, which CookieFrom cuts off.
    static std::string SetCookieLine(const httplib::Result& r, const std::string& name) {
        for (const auto& [key, value] : r->headers)
            if (key == "Set-Cookie" && value.rfind(name + "=", 0) == 0) return value;
        return {};
    }

    // Matches only when value directly follows name, separated by one space. The value is returned
    // as it stands in the page, with no entities decoded, and a missing field gives an empty
    // string.
    static std::string Hidden(const std::string& html, const std::string& name) {
        std::smatch m;
        const std::regex re("name=\"" + name + "\" value=\"([^\"]*)\"");
        return std::regex_search(html, m, re) ? m[1].str() : std::string();
    }

    // Signs in through the form; the session cookie, or empty.
    std::string SignIn(const std::string& password = kPassword, int expectStatus = 303,
                       const std::string& base = {}) {
        auto c = Client(base);
        auto form = c.Get("/dashboard/signin");
        EXPECT_TRUE(form);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // above and this return prevents reading a missing response.
        if (!form) return {};
        // The cookie and the hidden field come from the same page and must be sent back together,
        // or the server answers 403.
        const std::string loginCookie = CookieFrom(form, "wp_signin");
        httplib::Headers h = {{"Cookie", "wp_signin=" + loginCookie}};
        auto r = c.Post(
            "/dashboard/signin", h,
            httplib::Params{
                {"csrf", Hidden(form->body, "csrf")}, {"name", kOperator}, {"password", password}});
        EXPECT_TRUE(r);
        if (!r) return {};
        // The tests use 303 for a success, 401 for a wrong password and 429 for a locked name.
        EXPECT_EQ(r->status, expectStatus) << r->body;
        return CookieFrom(r, "wp_session");
    }

    httplib::Result Get(const std::string& path, const std::string& session,
                        const std::string& base = {}) {
        auto c = Client(base);
        httplib::Headers h;
        // An empty session sends no cookie at all, which is different from sending an unknown one.
        if (!session.empty()) h.emplace("Cookie", "wp_session=" + session);
        return c.Get(path, h);
    }
};

TEST_F(DashboardHttp, NothingOpensWithoutAnOperatorSession) {
    // The app's own signed request is no key to the dashboard either.
    const auto signedRequest = Build(server->BaseUrl(), Call(HttpMethod::Get, "/dashboard/"));
    std::string appAuthorization;
    for (const auto& h : signedRequest.headers)
        if (h.name == "Authorization") appAuthorization = h.value;
    // Without a real header the second pass below would only repeat the first.
    ASSERT_FALSE(appAuthorization.empty());

    struct Case {
        const char* path;
        int status;
        const char* location;
    };
    // Pages send the visitor to the sign-in form, while data addresses answer 401 and give no
    // location. The bare "/dashboard" only gains its slash, and that happens before any session is
    // looked at.
    const Case cases[] = {{"/dashboard/", 303, "/dashboard/signin"},
                          {"/dashboard", 303, "/dashboard/"},
                          {"/dashboard/nothing-here", 303, "/dashboard/signin"},
                          {"/dashboard/api/funnel", 401, ""},
                          {"/dashboard/api/events", 401, ""},
                          {"/dashboard/events.csv", 401, ""}};
    for (const Case& c : cases) {
        // Six paths, each with and without the app's header, make twelve requests.
        for (const bool withAppCredential : {false, true}) {
            auto client = Client();
            httplib::Headers h;
            if (withAppCredential) h.emplace("Authorization", appAuthorization);
            // A cookie is present but belongs to no session, so it is the lookup that must refuse
            // it.
            h.emplace("Cookie", "wp_session=" + std::string(64, 'a'));
            auto r = client.Get(c.path, h);
            ASSERT_TRUE(r) << c.path;
            EXPECT_EQ(r->status, c.status) << c.path;
            // An absent header reads as an empty string, which is what the 401 rows expect.
            EXPECT_EQ(r->get_header_value("Location"), c.location) << c.path;
            // Even the body of a refusal must not contain dashboard content.
            EXPECT_EQ(r->body.find("session started"), std::string::npos) << c.path;
        }
    }
    auto page = Get("/dashboard/signin", "");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Operator sign-in"), std::string::npos);
}

TEST_F(DashboardHttp, TheSessionCookieIsStrictAndHttpOnlyAndSignOutNeedsTheFormToken) {
    // The form is posted by hand because SignIn returns only the cookie's value, and the
    // attributes are needed here.
    auto c = Client();
    auto form = c.Get("/dashboard/signin");
    ASSERT_TRUE(form);
    auto r = c.Post(
        "/dashboard/signin",
        httplib::Headers{{"Cookie", "wp_signin=" + CookieFrom(form, "wp_signin")}},
        httplib::Params{
            {"csrf", Hidden(form->body, "csrf")}, {"name", kOperator}, {"password", kPassword}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 303);
    const std::string line = SetCookieLine(r, "wp_session");
    EXPECT_NE(line.find("HttpOnly"), std::string::npos) << line;
    EXPECT_NE(line.find("SameSite=Strict"), std::string::npos) << line;
    EXPECT_EQ(line.find("Secure"), std::string::npos) << line;  // plain HTTP here
    const std::string session = CookieFrom(r, "wp_session");

    auto page = Get("/dashboard/", session);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    // The sign-out form on the page carries this token; the cookie alone does not authorise the
    // post.
    const std::string token = Hidden(page->body, "csrf");
    ASSERT_FALSE(token.empty());

    // A form another site makes the browser send carries the cookie but not the token.
    for (const std::string& forged : {std::string(), std::string(64, '0')}) {
        auto out =
            c.Post("/dashboard/signout", httplib::Headers{{"Cookie", "wp_session=" + session}},
                   httplib::Params{{"csrf", forged}});
        ASSERT_TRUE(out);
        EXPECT_EQ(out->status, 403);
        // A refused sign-out must leave the session usable, which the next round and the real
        // sign-out rely on.
        EXPECT_EQ(Get("/dashboard/", session)->status, 200);
    }
    auto out = c.Post("/dashboard/signout", httplib::Headers{{"Cookie", "wp_session=" + session}},
                      httplib::Params{{"csrf", token}});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 303);
    // The same cookie is sent once more, so the redirect shows that the server ended the session,
    // not merely that the browser was told to forget it.
    EXPECT_EQ(Get("/dashboard/", session)->status, 303);
}

TEST_F(DashboardHttp, ASignInFormWithoutItsTokenIsRefused) {
    auto c = Client();
    // Cookie and field differ in their last character only. Name and password are right, so the
    // 403 can come only from the token.
    auto r = c.Post("/dashboard/signin", httplib::Headers{{"Cookie", "wp_signin=abc"}},
                    httplib::Params{{"csrf", "abd"}, {"name", kOperator}, {"password", kPassword}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    EXPECT_TRUE(CookieFrom(r, "wp_session").empty());
}

TEST_F(DashboardHttp, RepeatedFailuresLockTheAccountForAWhile) {
    // Every one of these still gets 401; the lock shows on the attempt after the last of them.
    for (int i = 0; i < OperatorStore::kMaxFailuresPerName; ++i) SignIn("wrong-password", 401);
    // Locked: even the right password is not looked at.
    EXPECT_TRUE(SignIn(kPassword, 429).empty());
    // One second past the lock. Moving the fixture's clock saves the test from waiting.
    clock->seconds += OperatorStore::kLockSeconds + 1;
    EXPECT_FALSE(SignIn(kPassword, 303).empty());
}

TEST_F(DashboardHttp, SessionsLiveInTheDatabaseSoAnotherProcessKnowsThem) {
    const std::string session = SignIn();
    ASSERT_FALSE(session.empty());
    // Both servers run at once on the same settings, hence the same database, with a free port for
    // the second one. The cookie was issued by the first.
    ServiceServer second(settings);
    ASSERT_TRUE(second.Start(0));
    auto page = Get("/dashboard/", session, second.BaseUrl());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    second.Stop();
}

TEST_F(DashboardHttp, EventTextIsShownAsTextAndCsvCellsCannotBecomeFormulas) {
    // The raw strings need the delimiter x because the JSON itself contains a parenthesis followed
    // by a quote, which would end a plain one. Params 2 to 5 start with =, @, - and +, the
    // characters with which a spreadsheet may take a cell for a formula.
    const std::string batch =
        R"x([{"deviceToken":null,"eventType":23,"sessionGuid":"<b>s</b>","appId":null,)x"
        R"x("installationGuid":null,"userGuid":null,"advGuid":"","googleCID":null,)x"
        R"x("param1":"<script>document.title='x'</script>","param2":"=HYPERLINK(\"http://x\")",)x"
        R"x("param3":"@SUM(A1)","param4":"-1+1","param5":"+cmd","param6":null,"param7":null,)x"
        R"x("param8":null,"param9":null,"param10":null,"createdAt":"2027-01-14T08:00:00.000Z"}])x";
    ASSERT_TRUE(Send({HttpMethod::Post, "/v3/events/batch", {}, batch}).Success());
    const std::string session = SignIn();
    auto page = Get("/dashboard/", session);
    ASSERT_TRUE(page);
    // This also requires that the page has no plain script tag of its own.
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    EXPECT_EQ(page->body.find("<b>s</b>"), std::string::npos);
    // Proves that the event was shown at all; the two searches above would pass on an empty table.
    EXPECT_NE(page->body.find("&lt;script&gt;document.title=&#39;x&#39;&lt;/script&gt;"),
              std::string::npos);
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);

    auto csv = Get("/dashboard/events.csv", session);
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->status, 200);
    for (const char* cell : {R"x("'=HYPERLINK(""http://x"")")x", R"x("'@SUM(A1)")x", R"x("'-1+1")x",
                             R"x("'+cmd")x", R"x("<script>document.title='x'</script>")x"})
        EXPECT_NE(csv->body.find(cell), std::string::npos) << cell << "\n" << csv->body;
}

TEST_F(DashboardHttp, SignInsAndTranslationDownloadsAreCounted) {
    Send({HttpMethod::Get, "/v3/translations/menu", "language=Russian"});
    Send({HttpMethod::Get, "/v3/translations/menu", "language=Klingon"});
    Send({HttpMethod::Post,
          "/v3/users/signin/device",
          {},
          R"({"email":"nobody@example.com","password":"secret-1","deviceToken":""})"});
    const std::string session = SignIn();
    auto languages = Get("/dashboard/api/languages?period=day", session);
    ASSERT_TRUE(languages);
    ASSERT_EQ(languages->status, 200);
    const auto l = nlohmann::json::parse(languages->body);
    // Two languages were requested, but Klingon is not available and must not appear.
    ASSERT_EQ(l["data"].size(), 1u) << l.dump();
    EXPECT_EQ(l["data"][0]["label"], "Russian");
    EXPECT_EQ(l["data"][0]["value"], 1);
    auto signIns = Get("/dashboard/api/signins?period=day", session);
    ASSERT_TRUE(signIns);
    const auto s = nlohmann::json::parse(signIns->body);
    // Refused sign-ins are the second entry, after the accepted ones.
    EXPECT_EQ(s["data"][1]["label"], "refused");
    EXPECT_EQ(s["data"][1]["value"], 1);
}

TEST_F(DashboardHttp, ADashboardAddressOfItsOwnLeavesTheServiceAddressWithoutIt) {
    settings.dashboardHost = "127.0.0.1";
    // The restart applies the new host. The operator from SetUp is still known because the
    // database stays the same.
    ASSERT_TRUE(StartServer());
    const std::string url = server->DashboardUrl();
    ASSERT_NE(url.find("/dashboard/"), std::string::npos);
    const std::string base = url.substr(0, url.size() - std::string("/dashboard/").size());
    ASSERT_NE(base, server->BaseUrl());
    EXPECT_FALSE(SignIn(kPassword, 303, base).empty());
    auto onService = Get("/dashboard/signin", "");
    ASSERT_TRUE(onService);
    // A 404 and not a redirect: the service address does not even reveal where the dashboard is.
    EXPECT_EQ(onService->status, 404);
}

TEST_F(DashboardHttp, OverTlsTheCookiesAreSecure) {
    platform::test::TestCertificate cert("DNS:localhost,IP:127.0.0.1");
    ASSERT_TRUE(cert.Ok());
    settings.tlsCertPath = cert.CertPath();
    settings.tlsKeyPath = cert.KeyPath();
    ASSERT_TRUE(StartServer());
    httplib::SSLClient c("127.0.0.1", server->Port());
    // The certificate serves as its own authority, so verification can stay on.
    c.set_ca_cert_path(cert.CertPath().c_str());
    auto form = c.Get("/dashboard/signin");
    ASSERT_TRUE(form) << httplib::to_string(form.error());
    // The separator makes this match the attribute and not a part of the cookie's value.
    EXPECT_NE(SetCookieLine(form, "wp_signin").find("; Secure"), std::string::npos);
}

}  // namespace

}  // namespace devservice::test
