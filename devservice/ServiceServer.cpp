/*
 * Runs the HTTP service that signs users in, tells clients about them, stores event batches,
 * serves translations and registers accounts. The listener passes the head alone to CheckHead and
 * the whole request to Handle; both pick the route with RouteOf, and the handlers of signed routes
 * call Authenticate before they touch the store. All handlers share one Impl with the database,
 * the authenticator, the translations and the optional dashboard. Start builds these before the
 * listeners that use them, and Stop takes the listeners down first.
 */
#include "devservice/ServiceServer.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "devservice/Dashboard.h"
#include "devservice/EventBatch.h"
#include "devservice/HttpServer.h"
#include "devservice/PasswordHash.h"
#include "devservice/RegistrationPage.h"
#include "devservice/RequestAuthenticator.h"
#include "devservice/ServiceDatabase.h"
#include "devservice/SignInBody.h"
#include "devservice/TranslationStore.h"
#include "platform/Guid.h"
#include "platform/SystemUtcClock.h"
#include "platform/UtcFormat.h"
#include "wire/RequestSignature.h"

namespace devservice {

namespace {

using json = nlohmann::json;
using Outcome = ServiceDatabase::Outcome;

constexpr const char* kJsonType = "application/json; charset=UTF-8";

using Request = IncomingRequest;
using Response = OutgoingReply;

void Reply(Response& res, int status, const json& envelope) {
    res.status = status;
    res.contentType = kJsonType;
    res.body = envelope.dump();
}

// Every JSON error has this form, with `detail` only when one is given. LogRequest reads the same
// fields back out of the body, so renaming one here also empties the log line.
void Fail(Response& res, int status, const std::string& code, const std::string& detail = {}) {
    json envelope = {{"status", "error"}, {"message", code}};
    if (!detail.empty()) envelope["detail"] = detail;
    Reply(res, status, envelope);
}

Response Failure(int status, const std::string& code, const std::string& detail = {}) {
    Response res;
    Fail(res, status, code, detail);
    return res;
}

void Succeed(Response& res, json data) {
    Reply(res, 200, json{{"status", "success"}, {"data", std::move(data)}});
}

// Tells from the headers alone whether body bytes are to come. A repeated Content-Length has no
// single value, so Header() gives nothing and a body is assumed. Only the exact text `0` means
// none; `00` counts as a body.
bool BodyFollows(const Request& req) {
    if (req.HeaderCount("transfer-encoding") > 0) return true;
    const auto length = req.Header("content-length");
    return req.HeaderCount("content-length") > 0 && (!length || *length != "0");
}

enum class Route {
    Unknown,
    Health,
    Ping,
    SignIn,
    UserInfo,
    Events,
    Translations,
    Dashboard,
    RegisterPage,
    Register
};

// The slash in the second test keeps `/dashboardx` out, while `/dashboard` and `/dashboard/a` both
// match.
bool IsDashboardPath(const std::string& p) {
    return p == "/dashboard" || p.rfind("/dashboard/", 0) == 0;
}

// `dashboard`: whether the dashboard answers on this address.
Route RouteOf(const Request& req, bool dashboard) {
    const std::string& p = req.path;
    if (dashboard && IsDashboardPath(p) && (req.method == "GET" || req.method == "POST"))
        return Route::Dashboard;
    if (req.method == "GET") {
        if (p == "/healthz") return Route::Health;
        if (p == "/register") return Route::RegisterPage;
        if (p == "/v3/_ping") return Route::Ping;
        if (p == "/v3/translations/menu") return Route::Translations;
        static constexpr std::string_view kUsers = "/v3/users/";
        // One segment may follow the prefix: `/v3/users/42` matches and `/v3/users/42/x` does not.
        // `/v3/users/` matches as well, with an empty id, which UserInfo answers with the
        // signed-in user.
        if (p.rfind(kUsers, 0) == 0 && p.find('/', kUsers.size()) == std::string::npos)
            return Route::UserInfo;
    } else if (req.method == "POST") {
        if (p == "/v3/users/signin/device") return Route::SignIn;
        if (p == "/v3/events/batch") return Route::Events;
        if (p == "/register") return Route::Register;
    }
    return Route::Unknown;
}

// Log fields come from the network: keep them on one line and short.
std::string Printable(std::string_view text, size_t max = 200) {
    // Works byte by byte: a line break between `a` and `b` gives `a?b`, and bytes of 0x80 and
    // above pass unchanged. The dots come on top of `max`, so a cut text is up to three bytes
    // longer than it.
    std::string out;
    for (char c : text.substr(0, max)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    if (text.size() > max) out += "...";
    return out;
}

}  // namespace

// The state behind ServiceServer, shared by the handlers of both listeners. The callbacks keep a
// pointer to this object, so the listeners must be stopped before it goes away. `db`, `auth` and
// `translations` are filled by Start and used without a null test, so no listener may run before
// they are set; `dashboard` is null when the settings leave it off, and its users test for that.
struct ServiceServer::Impl {
    Settings settings;
    platform::SystemUtcClock systemClock;
    std::unique_ptr<ServiceDatabase> db;
    std::unique_ptr<RequestAuthenticator> auth;
    std::unique_ptr<TranslationStore> translations;
    std::unique_ptr<HttpServer> server;
    int port = 0;
    std::unique_ptr<Dashboard> dashboard;
    // Set when the dashboard has an address of its own.
    std::unique_ptr<HttpServer> dashboardServer;
    int dashboardPort = 0;
    bool tls = false;
    std::mutex logMutex;

    // A clock from the settings replaces the system clock for signature windows, stored times and
    // log lines alike, and Start hands this same time to the dashboard.
    platform::UtcTime Now() const {
        return settings.clock ? settings.clock->Now() : systemClock.Now();
    }

    void Log(const std::string& line) {
        // Held while the line is written, so lines from different threads do not mix. The mutex is
        // not recursive: a `settings.log` callback that led back to Log would lock up.
        std::lock_guard lock(logMutex);
        if (settings.log) {
            settings.log(line);
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        }
    }

    void LogRequest(const Request& req, const Response& res) {
        std::string client = "-";
        // The id is taken from the header as sent, also for refused requests, so `client=` in the
        // log shows who the caller claimed to be, not who was verified.
        if (auto a = req.Header("authorization"))
            if (auto h = wire::RequestSignature::ParseAuthHeader(*a))
                client = Printable(h->clientId, 64);
        std::string result = "-";
        std::string detail;
        // With `false` as the last argument a parse error does not throw. An HTML page gives a
        // discarded value, which is no object, and the result stays `-`.
        const json reply = json::parse(res.body, nullptr, false);
        if (reply.is_object()) {
            auto status = reply.find("status");
            auto message = reply.find("message");
            if (status != reply.end() && status->is_string() && *status == "success")
                result = "success";
            else if (message != reply.end() && message->is_string())
                result = Printable(message->get<std::string>(), 64);
            auto d = reply.find("detail");
            if (d != reply.end() && d->is_string())
                detail = " (" + Printable(d->get<std::string>()) + ")";
        }
        if (!res.logDetail.empty()) detail += " (" + Printable(res.logDetail) + ")";
        Log(platform::UtcFormat::W3CDateMilliseconds(Now()) + " " +
            Printable(req.remoteAddress, 64) + " " + Printable(req.method, 16) + " " +
            Printable(req.target) + " " + std::to_string(res.status) + " client=" + client + " " +
            result + detail);
    }

    // The verified caller's id, or empty after answering 401.
    std::string Authenticate(const Request& req, Response& res) {
        RequestAuthenticator::Request r;
        r.verb = req.method;
        r.path = req.path;
        r.query = req.query;
        r.body = req.body;
        // A header given twice is ambiguous: Header() gives nothing then, which is refused.
        r.authorization = req.Header("authorization").value_or(std::string_view());
        const auto verdict = auth->Check(r, Now());
        if (!verdict.accepted) {
            Fail(res, 401, verdict.failure);
            return {};
        }
        // Start refuses a client with an empty id, so an accepted caller's id is not empty and
        // callers can take an empty text as a refusal.
        return verdict.clientId;
    }

    // The client learns only `DatabaseError`; the storage error itself goes to `logDetail`, which
    // LogRequest puts in the log.
    void StorageFailed(Response& res) {
        Fail(res, 500, "DatabaseError");
        res.logDetail = db->LastError();
    }

    void Ping(const Request& req, Response& res) {
        if (Authenticate(req, res).empty()) return;
        Succeed(res, json{{"ping", 1}});
    }

    // Several phones behind one credential are one device to this service: none may see the
    // user another signed in to.
    bool RefuseShared(const std::string& client, Response& res) {
        if (settings.sharedClients.count(client) == 0) return false;
        Fail(res, 403, "SharedCredential",
             "this client credential is shared by several installations; make one per "
             "installation to sign in");
        return true;
    }

    void SignIn(const Request& req, Response& res) {
        const std::string client = Authenticate(req, res);
        // In both refusals `res` already holds the answer. The order matters: the id must be
        // verified before it is looked up among the shared ones.
        if (client.empty() || RefuseShared(client, res)) return;
        // An identical signed sign-in is a replay: the app signs each attempt afresh.
        const auto header = wire::RequestSignature::ParseAuthHeader(
            req.Header("authorization").value_or(std::string_view()));
        if (!header) return Fail(res, 401, "InvalidSign");
        // The signature is remembered for one second past its last valid moment: a header stamped
        // 1000 with a skew of 300 is still accepted at 1300, so it expires at 1301. This happens
        // before the body is looked at, so an attempt with a wrong password uses up its signature
        // too.
        const Outcome fresh =
            db->RememberSignIn(client, header->signature,
                               header->timestamp + settings.skewSeconds + 1, Now().unixSeconds);
        if (fresh == Outcome::Failed) return StorageFailed(res);
        if (fresh == Outcome::AlreadyThere) return Fail(res, 409, "RequestReplayed");
        const SignInBody body = SignInBody::Parse(req.body);
        if (!body.failure.empty()) return Fail(res, 400, body.failure);
        const std::string& emailText = body.email;
        const std::string& passwordText = body.password;

        ServiceDatabase::User user;
        const Outcome found = db->FindUserByEmail(emailText, user);
        if (found == Outcome::Failed) return StorageFailed(res);
        if (found == Outcome::NotFound) {
            // Same work as a real check, so timing does not tell which e-mails exist.
            PasswordHash::Verify(passwordText, PasswordHash::Decoy());
            RecordSignIn(false);
            return Fail(res, 401, "UserOrPasswordNotFound");
        }
        // The status and code are the same as for an unknown e-mail, so the answer does not tell
        // which of the two was wrong.
        if (!PasswordHash::Verify(passwordText, user.passwordRecord)) {
            RecordSignIn(false);
            return Fail(res, 401, "UserOrPasswordNotFound");
        }
        // Tested only after the password matched, so `UserNotConfirmed` is told only to someone
        // who knows the password.
        if (user.status != "confirm") {
            RecordSignIn(false);
            return Fail(res, 403, "UserNotConfirmed");
        }
        // UserInfo later finds the user through this record, so success is answered only once it
        // is stored.
        if (db->MarkSignedIn(client, body.deviceToken, user.guid,
                             platform::UtcFormat::W3CDateMilliseconds(Now())) != Outcome::Done)
            return StorageFailed(res);
        RecordSignIn(true);
        Succeed(res, json{{"userGuid", user.guid}, {"deviceStatus", "confirmed"}});
    }

    void UserInfo(const Request& req, Response& res) {
        const std::string client = Authenticate(req, res);
        if (client.empty() || RefuseShared(client, res)) return;
        static constexpr std::string_view kPrefix = "/v3/users/";
        // RouteOf lets in only paths with this prefix, so `/v3/users/42` gives `42`. The min keeps
        // substr from throwing should a shorter path ever get here.
        const std::string id = req.path.substr(std::min(kPrefix.size(), req.path.size()));

        ServiceDatabase::User user;
        const Outcome signedIn = db->SignedInUser(client, user);
        if (signedIn == Outcome::Failed) return StorageFailed(res);
        if (signedIn == Outcome::NotFound) return Fail(res, 404, "DeviceNotFound");
        // A client only reads the user its own device is signed in to.
        if (!id.empty() && id != user.guid) return Fail(res, 404, "UserNotFound");

        json data = {{"id", user.guid},
                     {"email", user.email},
                     {"statusName", user.status},
                     {"percentFillProfile", user.percentFillProfile}};
        if (!user.firstName.empty() || !user.lastName.empty()) {
            json profile = json::object();
            if (!user.firstName.empty()) profile["firstname"] = user.firstName;
            if (!user.lastName.empty()) profile["lastname"] = user.lastName;
            data["profile"] = std::move(profile);
        }
        Succeed(res, std::move(data));
    }

    void Events(const Request& req, Response& res) {
        if (Authenticate(req, res).empty()) return;
        std::string problem;
        auto records = EventBatch::Parse(req.body, &problem);
        if (!records) return Fail(res, 400, "InvalidJsonData", problem);
        // The digest covers the exact bytes of the body: a repeated upload has the same one, while
        // the same events with other spacing count as a new batch.
        const std::string digest = EventBatch::Sha256Hex(req.body);
        if (digest.empty()) return Fail(res, 500, "DatabaseError", "no SHA-256 digest");
        const Outcome stored =
            db->StoreBatch(digest, platform::UtcFormat::W3CDateMilliseconds(Now()), *records);
        if (stored == Outcome::Failed) return StorageFailed(res);
        // A repeat is answered as a success with `stored` 0, so a client that missed the first
        // answer can send the batch again without doubling its rows.
        const bool duplicate = stored == Outcome::AlreadyThere;
        Succeed(res, json{{"stored", duplicate ? 0 : records->size()},
                          {"duplicate", duplicate},
                          {"batch", digest}});
    }

    void Translations(const Request& req, Response& res) {
        if (Authenticate(req, res).empty()) return;
        const std::string language = req.QueryParam("language");
        json data;
        std::string problem;
        const auto outcome = translations->Table(language, data, &problem);
        // Every outcome is recorded, unknown languages included, with only Found marked as found.
        // A failed write is logged and leaves the reply as it is.
        if (dashboard && !dashboard->Activity().RecordTranslation(
                             platform::UtcFormat::W3CDateMilliseconds(Now()), language,
                             outcome == TranslationStore::Outcome::Found))
            Log("dashboard: cannot record a translation download");
        switch (outcome) {
            case TranslationStore::Outcome::Found:
                return Succeed(res, std::move(data));
            case TranslationStore::Outcome::UnknownLanguage:
                return Fail(res, 404, "UnknownLanguage");
            case TranslationStore::Outcome::Broken:
                Fail(res, 500, "DatabaseError");
                res.logDetail = problem;
                return;
        }
    }

    // Does nothing when the dashboard is off. SignIn calls this for an unknown e-mail, a wrong
    // password, an unconfirmed user and a success; a replay or a malformed body is answered
    // without a record.
    void RecordSignIn(bool accepted) {
        if (dashboard && !dashboard->Activity().RecordSignIn(
                             platform::UtcFormat::W3CDateMilliseconds(Now()), accepted))
            Log("dashboard: cannot record a sign-in");
    }

    Response DashboardReply(const Request& req) {
        Dashboard::Request d;
        d.method = req.method;
        d.path = req.path;
        for (auto& [name, value] : IncomingRequest::FormFields(req.query))
            d.params.emplace(std::move(name), std::move(value));
        // Only the part before `;` is compared, so `application/x-www-form-urlencoded;
        // charset=utf-8` is read as a form. Without a `;`, find gives npos and the whole value is
        // compared. A POST with another type brings only its query fields.
        const auto type = req.Header("content-type");
        if (req.method == "POST" && type &&
            type->substr(0, type->find(';')) == "application/x-www-form-urlencoded")
            for (auto& [name, value] : IncomingRequest::FormFields(req.body))
                d.params.emplace(std::move(name), std::move(value));
        // A missing or repeated Cookie header becomes an empty text.
        d.cookieHeader = std::string(req.Header("cookie").value_or(std::string_view()));
        d.remoteAddress = req.remoteAddress;
        Dashboard::Response out = dashboard->Handle(d);
        Response res;
        res.status = out.status;
        res.contentType = std::move(out.contentType);
        res.body = std::move(out.body);
        res.headers = std::move(out.headers);
        return res;
    }

    // The dashboard's own listener answers nothing else.
    HttpServer::Callbacks DashboardCallbacks() {
        HttpServer::Callbacks c;
        // An empty optional lets the request go on to the handler; a reply returned here refuses
        // it.
        c.check = [](const Request& q) -> std::optional<Response> {
            if (IsDashboardPath(q.path) && (q.method == "GET" || q.method == "POST"))
                return std::nullopt;
            return Failure(404, "NotFound");
        };
        c.handler = [this](const Request& q) {
            Response res = DashboardReply(q);
            LogRequest(q, res);
            return res;
        };
        // Refusals that the listener makes by itself get the same JSON form as those of the
        // handlers.
        c.refusal = [](int status, const std::string& reason) { return Failure(status, reason); };
        c.notice = [this](const std::string& line) {
            Log(platform::UtcFormat::W3CDateMilliseconds(Now()) + " " + line);
        };
        return c;
    }

    // The head alone: unknown routes and strangers are refused before a body byte is read.
    std::optional<Response> CheckHead(const Request& req) {
        // `dashboard` counts here only while it has no listener of its own; otherwise its paths
        // are unknown on this address. Handle passes the same condition, and the two must agree.
        const Route route = RouteOf(req, dashboard && !dashboardServer);
        std::optional<Response> refusal;
        if (route == Route::Unknown) {
            refusal = Failure(404, "NotFound");
        } else if (route != Route::Health && route != Route::Dashboard &&
                   route != Route::Register && BodyFollows(req)) {
            // Without a body the whole check runs at once, so a forged request says nothing
            // about the server's clock; with one, the window is checked before it is read.
            const auto verdict =
                auth->CheckHead(req.Header("authorization").value_or(std::string_view()), Now());
            if (!verdict.accepted) refusal = Failure(401, verdict.failure);
        }
        // Handle writes the log line of the requests it answers; one refused here does not get
        // that far, so it is logged now.
        if (refusal) LogRequest(req, *refusal);
        return refusal;
    }

    // The web page a person opens from the app's registration link; no client signs it.
    void Register(const Request& req, Response& res) {
        constexpr const char* kHtml = "text/html; charset=utf-8";
        const auto fields = IncomingRequest::FormFields(req.body);
        // If a name is posted twice the first value counts, and a missing one gives an empty text.
        const auto field = [&fields](std::string_view name) {
            for (const auto& [k, v] : fields)
                if (k == name) return v;
            return std::string();
        };
        const std::string email = field("email");
        const std::string password = field("password");
        res.contentType = kHtml;
        // Shows the form again with the reason and the typed e-mail. The password is not sent
        // back, so it has to be entered anew.
        auto refuse = [&](int status, std::string_view why) {
            res.status = status;
            res.body = RegistrationPage::Form(why, email);
        };
        // The same rules as a sign-in, so an account made here can sign in.
        const SignInBody checked =
            SignInBody::Parse(json{{"email", email}, {"password", password}}.dump());
        if (checked.failure == "InvalidFormatEmail")
            return refuse(400, "Please enter a valid e-mail address.");
        if (!checked.failure.empty())
            return refuse(400, "The password needs at least 6 characters.");
        ServiceDatabase::User user;
        user.email = email;
        user.firstName = field("firstname");
        user.lastName = field("lastname");
        // SignIn lets in only this status, so the new account can be used at once, without a
        // confirmation step.
        user.status = "confirm";
        auto record = PasswordHash::Make(password);
        auto guid = platform::Guid::NewText();
        // Both values are tested before AddUser runs, so a failure here leaves nothing stored.
        if (!record || !guid) return refuse(500, "The account could not be made; try again.");
        user.passwordRecord = *record;
        user.guid = *guid;
        // The e-mail is not looked up beforehand: AddUser itself reports a taken one, which leaves
        // no gap between a lookup and the insert.
        switch (db->AddUser(user)) {
            case Outcome::Done:
                res.body = RegistrationPage::Done(email);
                return;
            case Outcome::AlreadyThere:
                return refuse(409, "An account with this e-mail exists already.");
            default:
                return refuse(500, "The account could not be stored; try again.");
        }
    }

    void Health(Response& res) {
        // Asks the store on each call, so a running process with an unreachable database reports
        // 500 and not healthy.
        if (!db->Reachable()) return StorageFailed(res);
        Succeed(res, json{{"healthy", true}});
    }

    Response Handle(const Request& req) {
        Response res;
        // Each case only fills `res`. It must end in break and not return, because the single
        // LogRequest after the switch writes the line for all of them.
        switch (RouteOf(req, dashboard && !dashboardServer)) {
            case Route::Health:
                Health(res);
                break;
            case Route::Ping:
                Ping(req, res);
                break;
            case Route::SignIn:
                SignIn(req, res);
                break;
            case Route::UserInfo:
                UserInfo(req, res);
                break;
            case Route::Events:
                Events(req, res);
                break;
            case Route::Translations:
                Translations(req, res);
                break;
            case Route::Dashboard:
                res = DashboardReply(req);
                break;
            case Route::RegisterPage:
                res.contentType = "text/html; charset=utf-8";
                res.body = RegistrationPage::Form();
                break;
            case Route::Register:
                Register(req, res);
                break;
            case Route::Unknown:
                Fail(res, 404, "NotFound");
                break;
        }
        LogRequest(req, res);
        return res;
    }

    HttpServer::Callbacks Callbacks() {
        HttpServer::Callbacks c;
        c.check = [this](const Request& q) { return CheckHead(q); };
        c.handler = [this](const Request& q) { return Handle(q); };
        c.refusal = [](int status, const std::string& reason) { return Failure(status, reason); };
        c.notice = [this](const std::string& line) {
            Log(platform::UtcFormat::W3CDateMilliseconds(Now()) + " " + line);
        };
        return c;
    }
};

ServiceServer::ServiceServer(Settings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
}

// The listeners call into Impl, so they are stopped before it is destroyed.
ServiceServer::~ServiceServer() { Stop(); }

// Also serves as a restart, since an earlier run is stopped first. The settings are checked, then
// the parts the handlers use are built, and the listeners start last, because requests can arrive
// as soon as one is bound. Gives the main listener's bound port, or the reason for the failure
// with the parts built so far released.
engine::Result<int> ServiceServer::Start(int port) {
    Stop();
    Impl& m = *impl_;
    auto failed = [&](const std::string& why) -> engine::Result<int> {
        // The running listener is stopped before the dashboard and the database are released,
        // since its handlers use both.
        if (m.server) m.server->Stop();
        m.server.reset();
        m.dashboardServer.reset();
        m.dashboard.reset();
        m.db.reset();
        return engine::Status::Failure(why);
    };
    if (port < 0 || port > 65535) return failed("port out of range: " + std::to_string(port));
    if (m.settings.clients.empty()) return failed("no client configured");
    for (const auto& [id, secret] : m.settings.clients)
        if (id.empty() || secret.empty()) return failed("a client needs an id and a secret");
    if (m.settings.skewSeconds < 0) return failed("the allowed skew cannot be negative");
    if (m.settings.databasePath.empty()) return failed("no database file given");
    auto db = ServiceDatabase::Open(m.settings.databasePath);
    if (!db) return failed(db.Error());
    m.db = db.TakeValue();
    m.auth = std::make_unique<RequestAuthenticator>(m.settings.clients, m.settings.skewSeconds);
    m.translations = std::make_unique<TranslationStore>(m.settings.translationsFolder);
    if (m.settings.dashboard) {
        Dashboard::Settings d;
        d.databasePath = m.settings.databasePath;
        d.tls = !m.settings.tlsCertPath.empty();
        // Refers to Impl, which owns the dashboard and so outlives this callback.
        d.nowUnixSeconds = [&m] { return m.Now().unixSeconds; };
        auto dashboard = Dashboard::Open(std::move(d));
        if (!dashboard) return failed(dashboard.Error());
        m.dashboard = dashboard.TakeValue();
    }

    const bool wantCert = !m.settings.tlsCertPath.empty();
    const bool wantKey = !m.settings.tlsKeyPath.empty();
    // Catches the case where just one of the two is given; with neither, the service speaks plain
    // HTTP.
    if (wantCert != wantKey) return failed("HTTPS needs both a certificate and a key");
    m.tls = wantCert;
    HttpServer::Limits limits = m.settings.limits;
    limits.maxBodyBytes = m.settings.maxBodyBytes;
    if (m.dashboard && !m.settings.dashboardHost.empty()) {
        HttpServer::Limits small = limits;
        // Caps bodies on the dashboard's own listener at 65536 bytes, whatever the service allows.
        // A dashboard on the main address comes under the main cap instead.
        small.maxBodyBytes = 64 * 1024;
        m.dashboardServer = std::make_unique<HttpServer>(small, m.DashboardCallbacks());
    }
    // Created after `dashboardServer`, which this listener's callbacks read to decide whether
    // dashboard paths are answered here; that choice must be settled before the first request.
    m.server = std::make_unique<HttpServer>(limits, m.Callbacks());
    const auto bound =
        m.server->Start(m.settings.host, port, m.settings.tlsCertPath, m.settings.tlsKeyPath);
    if (!bound) return failed(bound.Error());
    if (m.dashboardServer) {
        const auto own =
            m.dashboardServer->Start(m.settings.dashboardHost, m.settings.dashboardPort,
                                     m.settings.tlsCertPath, m.settings.tlsKeyPath);
        // The main listener is running by now, and `failed` stops it too, so a failed Start does
        // not leave half the service up.
        if (!own) return failed(own.Error());
        m.dashboardPort = *own;
    }
    // Set last, so Port() gives 0 and DashboardUrl() an empty text until both listeners are up.
    m.port = *bound;
    return bound;
}

// Can be called before Start or twice, as each listener is tested for null. Both are stopped
// before the dashboard and the database go, because requests in progress use them. `auth` and
// `translations` stay until the next Start replaces them.
void ServiceServer::Stop() {
    Impl& m = *impl_;
    if (m.server) m.server->Stop();
    if (m.dashboardServer) m.dashboardServer->Stop();
    m.server.reset();
    m.dashboardServer.reset();
    m.dashboard.reset();
    m.db.reset();
    m.port = 0;
    m.dashboardPort = 0;
}

bool ServiceServer::Running() const { return impl_->server && impl_->server->Running(); }

int ServiceServer::Port() const { return impl_->port; }

std::string ServiceServer::BaseUrl() const {
    const std::string host = impl_->settings.host.find(':') != std::string::npos
                                 ? "[" + impl_->settings.host + "]"
                                 : impl_->settings.host;
    return std::string(impl_->tls ? "https://" : "http://") + host + ":" +
           std::to_string(impl_->port);
}

const ServiceServer::Settings& ServiceServer::GetSettings() const { return impl_->settings; }

std::string ServiceServer::DashboardUrl() const {
    const Impl& m = *impl_;
    // There is no address to give while the dashboard is off or the service is stopped.
    if (!m.dashboard || m.port == 0) return {};
    if (!m.dashboardServer) return BaseUrl() + "/dashboard/";
    const std::string& h = m.settings.dashboardHost;
    const std::string host = h.find(':') != std::string::npos ? "[" + h + "]" : h;
    return std::string(m.tls ? "https://" : "http://") + host + ":" +
           std::to_string(m.dashboardPort) + "/dashboard/";
}

}  // namespace devservice
