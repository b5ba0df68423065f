#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "devservice/HttpServer.h"
#include "platform/UtcClock.h"

namespace devservice {

class ServiceDatabase;

// The maker's service on this machine: the signed /v3/ requests of the app over HTTP or HTTPS,
// backed by one SQLite file, and an unsigned GET /healthz for load balancers. Start() serves on
// background threads until Stop().
class ServiceServer {
  public:
    struct Settings {
        std::string databasePath;
        // Folder of <Language>.json menu tables; empty answers every language as unknown.
        std::string translationsFolder;
        // Client id -> secret; secrets are key material only, never logged or stored.
        std::map<std::string, std::string> clients;
        // Client ids whose credential several installations share: they may upload events but
        // neither sign in nor read user information.
        std::set<std::string> sharedClients;
        std::int64_t skewSeconds = 300;
        // Null uses the system clock.
        std::shared_ptr<const platform::UtcClock> clock;
        std::string host = "127.0.0.1";
        // Both set: HTTPS with this PEM certificate chain and key.
        std::string tlsCertPath;
        std::string tlsKeyPath;
        std::size_t maxBodyBytes = 1024 * 1024;
        // Caps on connections, heads and read times; its maxBodyBytes is the one above.
        HttpServer::Limits limits;
        // The operator dashboard under /dashboard/, on this server's address or, with a
        // dashboard host set, on an address of its own (same TLS settings).
        bool dashboard = false;
        std::string dashboardHost;
        int dashboardPort = 0;
        // One line per request; null writes to standard error.
        std::function<void(const std::string&)> log;
    };

    explicit ServiceServer(Settings settings);
    ~ServiceServer();
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    // Opens the database, binds host:port (0 picks a free port) and serves. Returns the bound
    // port, or a failure saying why. A running server is stopped first.
    engine::Result<int> Start(int port);
    // Stops accepting, finishes the exchanges under way and returns; safe to call twice.
    void Stop();

    bool Running() const;
    int Port() const;
    // "http://127.0.0.1:PORT" or "https://...", without a trailing slash.
    std::string BaseUrl() const;
    const Settings& GetSettings() const;
    // Where the operator dashboard answers; empty when it is off or the server is stopped.
    std::string DashboardUrl() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace devservice
