#include "devservice/ServiceServer.h"

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "devservice/EmailRule.h"
#include "devservice/EventBatch.h"
#include "devservice/PasswordHash.h"
#include "devservice/RequestAuthenticator.h"
#include "devservice/ServiceDatabase.h"
#include "devservice/TranslationStore.h"
#include "platform/SystemUtcClock.h"
#include "platform/UtcFormat.h"
#include "service/RequestSignature.h"

namespace devservice {

namespace {

using json = nlohmann::json;
using Outcome = ServiceDatabase::Outcome;

constexpr const char* kJsonType = "application/json; charset=UTF-8";
constexpr size_t kMinPasswordLength = 6;

void Reply(httplib::Response& res, int status, const json& envelope) {
    res.status = status;
    res.set_content(envelope.dump(), kJsonType);
}

void Fail(httplib::Response& res, int status, const std::string& code,
          const std::string& detail = {}) {
    json envelope = {{"status", "error"}, {"message", code}};
    if (!detail.empty()) envelope["detail"] = detail;
    Reply(res, status, envelope);
}

void Succeed(httplib::Response& res, json data) {
    Reply(res, 200, json{{"status", "success"}, {"data", std::move(data)}});
}

// Log fields come from the network: keep them on one line and short.
std::string Printable(std::string_view text, size_t max = 200) {
    std::string out;
    for (char c : text.substr(0, max)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    if (text.size() > max) out += "...";
    return out;
}

size_t CodePoints(std::string_view utf8) {
    size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

struct ServiceServer::Impl {
    Settings settings;
    platform::SystemUtcClock systemClock;
    std::unique_ptr<ServiceDatabase> db;
    std::unique_ptr<RequestAuthenticator> auth;
    std::unique_ptr<TranslationStore> translations;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool tls = false;
    std::mutex logMutex;

    platform::UtcTime Now() const {
        return settings.clock ? settings.clock->Now() : systemClock.Now();
    }

    void Log(const std::string& line) {
        std::lock_guard lock(logMutex);
        if (settings.log) {
            settings.log(line);
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        }
    }

    void LogRequest(const httplib::Request& req, const httplib::Response& res) {
        std::string client = "-";
        if (auto h =
                service::RequestSignature::ParseAuthHeader(req.get_header_value("Authorization")))
            client = Printable(h->clientId, 64);
        std::string result = "-";
        std::string detail;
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
        Log(platform::UtcFormat::W3CDateMilliseconds(Now()) + " " + Printable(req.remote_addr, 64) +
            " " + Printable(req.method, 16) + " " + Printable(req.target) + " " +
            std::to_string(res.status) + " client=" + client + " " + result + detail);
    }

    // The verified caller's id, or empty after answering 401.
    std::string Authenticate(const httplib::Request& req, httplib::Response& res) {
        std::string_view target = req.target;
        const size_t q = target.find('?');
        RequestAuthenticator::Request r;
        r.verb = req.method;
        r.path = target.substr(0, q);
        r.query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
        r.body = req.body;
        const std::string header = req.get_header_value("Authorization");
        r.authorization = header;
        // A header given twice is ambiguous; refuse it rather than pick one.
        if (req.get_header_value_count("Authorization") != 1) r.authorization = {};
        const auto verdict = auth->Check(r, Now());
        if (!verdict.accepted) {
            Fail(res, 401, verdict.failure);
            return {};
        }
        return verdict.clientId;
    }

    void StorageFailed(httplib::Response& res) { Fail(res, 500, "DatabaseError", db->LastError()); }

    void Ping(const httplib::Request& req, httplib::Response& res) {
        if (Authenticate(req, res).empty()) return;
        Succeed(res, json{{"ping", 1}});
    }

    void SignIn(const httplib::Request& req, httplib::Response& res) {
        const std::string client = Authenticate(req, res);
        if (client.empty()) return;
        const json body = json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) return Fail(res, 400, "InvalidJsonData");
        auto field = [&](const char* name) -> const json* {
            auto it = body.find(name);
            return it == body.end() || it->is_null() ? nullptr : &*it;
        };
        const json* email = field("email");
        const json* password = field("password");
        const json* token = field("deviceToken");
        if ((email && !email->is_string()) || (password && !password->is_string()) ||
            (token && !token->is_string()))
            return Fail(res, 400, "InvalidJsonData");
        const std::string emailText = email ? email->get<std::string>() : std::string();
        if (!email || !EmailRule::IsValidEmail(emailText))
            return Fail(res, 400, "InvalidFormatEmail");
        const std::string passwordText = password ? password->get<std::string>() : std::string();
        if (!password || CodePoints(passwordText) < kMinPasswordLength)
            return Fail(res, 400, "InvalidFormatPassword");

        ServiceDatabase::User user;
        const Outcome found = db->FindUserByEmail(emailText, user);
        if (found == Outcome::Failed) return StorageFailed(res);
        if (found == Outcome::NotFound) {
            // Same work as a real check, so timing does not tell which e-mails exist.
            PasswordHash::Verify(passwordText, PasswordHash::Decoy());
            return Fail(res, 401, "UserOrPasswordNotFound");
        }
        if (!PasswordHash::Verify(passwordText, user.passwordRecord))
            return Fail(res, 401, "UserOrPasswordNotFound");
        if (user.status != "confirm") return Fail(res, 403, "UserNotConfirmed");
        const std::string tokenText = token ? token->get<std::string>() : std::string();
        if (db->MarkSignedIn(client, tokenText, user.guid,
                             platform::UtcFormat::W3CDateMilliseconds(Now())) != Outcome::Done)
            return StorageFailed(res);
        Succeed(res, json{{"userGuid", user.guid}, {"deviceStatus", "confirmed"}});
    }

    void UserInfo(const httplib::Request& req, httplib::Response& res) {
        const std::string client = Authenticate(req, res);
        if (client.empty()) return;
        static constexpr std::string_view kPrefix = "/v3/users/";
        std::string_view target = req.target;
        target = target.substr(0, target.find('?'));
        const std::string id(target.substr(std::min(kPrefix.size(), target.size())));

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

    void Events(const httplib::Request& req, httplib::Response& res) {
        if (Authenticate(req, res).empty()) return;
        std::string problem;
        auto records = EventBatch::Parse(req.body, &problem);
        if (!records) return Fail(res, 400, "InvalidJsonData", problem);
        const std::string digest = EventBatch::Sha256Hex(req.body);
        if (digest.empty()) return Fail(res, 500, "DatabaseError", "no SHA-256 digest");
        const Outcome stored =
            db->StoreBatch(digest, platform::UtcFormat::W3CDateMilliseconds(Now()), *records);
        if (stored == Outcome::Failed) return StorageFailed(res);
        const bool duplicate = stored == Outcome::AlreadyThere;
        Succeed(res, json{{"stored", duplicate ? 0 : records->size()},
                          {"duplicate", duplicate},
                          {"batch", digest}});
    }

    void Translations(const httplib::Request& req, httplib::Response& res) {
        if (Authenticate(req, res).empty()) return;
        const std::string language = req.get_param_value("language");
        json data;
        std::string problem;
        switch (translations->Table(language, data, &problem)) {
            case TranslationStore::Outcome::Found:
                return Succeed(res, std::move(data));
            case TranslationStore::Outcome::UnknownLanguage:
                return Fail(res, 404, "UnknownLanguage");
            case TranslationStore::Outcome::Broken:
                return Fail(res, 500, "DatabaseError", problem);
        }
    }

    void Routes() {
        httplib::Server& s = *server;
        s.set_payload_max_length(settings.maxBodyBytes);
        s.set_keep_alive_timeout(2);
        s.Get("/v3/_ping", [this](const auto& q, auto& r) { Ping(q, r); });
        s.Post("/v3/users/signin/device", [this](const auto& q, auto& r) { SignIn(q, r); });
        s.Get(R"(/v3/users/[^/]*)", [this](const auto& q, auto& r) { UserInfo(q, r); });
        s.Post("/v3/events/batch", [this](const auto& q, auto& r) { Events(q, r); });
        s.Get("/v3/translations/menu", [this](const auto& q, auto& r) { Translations(q, r); });
        s.set_error_handler(httplib::Server::HandlerWithResponse(
            [](const httplib::Request&, httplib::Response& res) {
                if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
                switch (res.status) {
                    case 413:
                        Fail(res, 413, "PayloadTooLarge");
                        break;
                    case 404:
                        Fail(res, 404, "NotFound");
                        break;
                    case 400:
                        Fail(res, 400, "InvalidJsonData");
                        break;
                    default:
                        Fail(res, res.status, "ServerError");
                        break;
                }
                return httplib::Server::HandlerResponse::Handled;
            }));
        s.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                   std::exception_ptr) { Fail(res, 500, "ServerError"); });
        s.set_logger(
            [this](const httplib::Request& q, const httplib::Response& r) { LogRequest(q, r); });
    }
};

ServiceServer::ServiceServer(Settings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
}

ServiceServer::~ServiceServer() { Stop(); }

std::optional<int> ServiceServer::Start(int port, std::string* error) {
    Stop();
    Impl& m = *impl_;
    auto failed = [&](const std::string& why) -> std::optional<int> {
        if (error != nullptr) *error = why;
        m.server.reset();
        m.db.reset();
        return std::nullopt;
    };
    if (port < 0 || port > 65535) return failed("port out of range: " + std::to_string(port));
    if (m.settings.clients.empty()) return failed("no client configured");
    for (const auto& [id, secret] : m.settings.clients)
        if (id.empty() || secret.empty()) return failed("a client needs an id and a secret");
    if (m.settings.skewSeconds < 0) return failed("the allowed skew cannot be negative");
    if (m.settings.databasePath.empty()) return failed("no database file given");
    std::string dbError;
    m.db = ServiceDatabase::Open(m.settings.databasePath, dbError);
    if (!m.db) return failed(dbError);
    m.auth = std::make_unique<RequestAuthenticator>(m.settings.clients, m.settings.skewSeconds);
    m.translations = std::make_unique<TranslationStore>(m.settings.translationsFolder);

    const bool wantCert = !m.settings.tlsCertPath.empty();
    const bool wantKey = !m.settings.tlsKeyPath.empty();
    if (wantCert != wantKey) return failed("HTTPS needs both a certificate and a key");
    m.tls = wantCert;
    if (m.tls) {
        auto ssl = std::make_unique<httplib::SSLServer>(m.settings.tlsCertPath.c_str(),
                                                        m.settings.tlsKeyPath.c_str());
        if (!ssl->is_valid()) return failed("cannot load the TLS certificate or key");
        m.server = std::move(ssl);
    } else {
        m.server = std::make_unique<httplib::Server>();
    }
    m.Routes();

    int bound = -1;
    if (port == 0) {
        bound = m.server->bind_to_any_port(m.settings.host);
    } else if (m.server->bind_to_port(m.settings.host, port)) {
        bound = port;
    }
    if (bound <= 0)
        return failed("cannot listen on " + m.settings.host + ":" + std::to_string(port));
    m.port = bound;
    httplib::Server* server = m.server.get();
    m.thread = std::thread([server] { server->listen_after_bind(); });
    // Stop() only reaches a server whose accept loop has begun.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!server->is_running()) {
        server->stop();
        m.thread.join();
        return failed("the server did not start");
    }
    return bound;
}

void ServiceServer::Stop() {
    Impl& m = *impl_;
    if (m.server) m.server->stop();
    if (m.thread.joinable()) m.thread.join();
    m.server.reset();
    m.db.reset();
    m.port = 0;
}

bool ServiceServer::Running() const { return impl_->server && impl_->server->is_running(); }

int ServiceServer::Port() const { return impl_->port; }

std::string ServiceServer::BaseUrl() const {
    const std::string host = impl_->settings.host.find(':') != std::string::npos
                                 ? "[" + impl_->settings.host + "]"
                                 : impl_->settings.host;
    return std::string(impl_->tls ? "https://" : "http://") + host + ":" +
           std::to_string(impl_->port);
}

const ServiceServer::Settings& ServiceServer::GetSettings() const { return impl_->settings; }

}  // namespace devservice
