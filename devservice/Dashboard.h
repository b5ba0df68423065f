#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devservice/OperatorStore.h"
#include "devservice/ServiceActivity.h"
#include "devservice/SqlConnection.h"
#include "devservice/UsageReport.h"
#include "engine/core/Result.h"

namespace devservice {

// The operator dashboard under /dashboard/: sign-in, the charts page, a JSON endpoint per
// chart and a CSV export of the event table. It knows nothing of the HTTP library; the server
// hands it each request. Nothing but the sign-in page and the stylesheet answers without an
// operator session; the app's client credentials open nothing here.
class Dashboard {
  public:
    struct Request {
        std::string method;
        std::string path;  // without the query
        // Query and form parameters; the first of a repeated name counts.
        std::multimap<std::string, std::string> params;
        std::string cookieHeader;
        std::string remoteAddress;
    };
    struct Response {
        int status = 200;
        std::string contentType;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    struct Settings {
        std::string databasePath;
        // Cookies are marked Secure when the dashboard is served over TLS.
        bool tls = false;
        std::function<std::int64_t()> nowUnixSeconds;
    };

    static constexpr const char* kSessionCookie = "wp_session";
    static constexpr const char* kSignInCookie = "wp_signin";

    // Opens its own connection to the service's database (which must exist) and prepares its
    // tables and indexes.
    static engine::Result<std::unique_ptr<Dashboard>> Open(Settings settings);

    Response Handle(const Request& request);
    ServiceActivity& Activity() { return activity_; }
    OperatorStore& Operators() { return operators_; }

  private:
    Dashboard(Settings settings, std::unique_ptr<SqlConnection> db);

    Response SignInPage(const std::string& message, int status);
    Response SignIn(const Request& request);
    Response SignOut(const Request& request, const OperatorStore::Session& session,
                     const std::string& token);
    Response MainPage(const Request& request, const OperatorStore::Session& session);
    Response Api(const Request& request, const OperatorStore::Session& session);
    Response CsvExport(const Request& request, const OperatorStore::Session& session);
    std::string Cookie(const std::string& name, const std::string& value, int maxAge) const;

    Settings settings_;
    std::unique_ptr<SqlConnection> db_;
    OperatorStore operators_;
    ServiceActivity activity_;
    UsageReport report_;
};

}  // namespace devservice
