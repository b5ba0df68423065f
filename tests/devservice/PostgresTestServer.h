#pragma once

#include <memory>
#include <string>

namespace devservice::test {

// A throw-away PostgreSQL server in a temporary folder, reached over its Unix socket only.
// As root it runs as the `postgres` user, since initdb refuses root. Stopped and removed with
// the object.
class PostgresTestServer {
  public:
    // Empty with `why` set when no server can be started here (no packages, no user).
    static std::unique_ptr<PostgresTestServer> Start(std::string& why);
    // The one server of this test process, started on first use; null when it cannot start.
    static PostgresTestServer* Shared(std::string& why);
    ~PostgresTestServer();

    // A new empty database; its connection URI, or empty with `why` set.
    std::string NewDatabase(std::string& why);
    // The URI of a database of this server.
    std::string Uri(const std::string& database) const;

  private:
    PostgresTestServer() = default;

    std::string folder_;
    std::string binDir_;
    bool asPostgresUser_ = false;
    int port_ = 0;
    int databases_ = 0;
};

}  // namespace devservice::test
