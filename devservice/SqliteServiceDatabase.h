#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "devservice/ServiceDatabase.h"

struct sqlite3;
struct sqlite3_stmt;

namespace devservice {

// The service's store in one SQLite file (the embedded default): one connection shared by the
// server's threads, its statements prepared once, WAL journal.
class SqliteServiceDatabase final : public ServiceDatabase {
  public:
    // Opens or creates the file and its tables; a failure says why it cannot.
    static engine::Result<std::unique_ptr<SqliteServiceDatabase>> Open(const std::string& path);
    ~SqliteServiceDatabase() override;
    SqliteServiceDatabase(const SqliteServiceDatabase&) = delete;
    SqliteServiceDatabase& operator=(const SqliteServiceDatabase&) = delete;

    Outcome AddUser(const User& user) override;
    Outcome SetUserStatus(const std::string& email, const std::string& status) override;
    Outcome FindUserByEmail(const std::string& email, User& out) override;
    Outcome FindUserByGuid(const std::string& guid, User& out) override;
    Outcome MarkSignedIn(const std::string& clientId, const std::string& deviceToken,
                         const std::string& userGuid, const std::string& at) override;
    Outcome SignedInUser(const std::string& clientId, User& out) override;
    Outcome StoreBatch(const std::string& sha256, const std::string& receivedAt,
                       const std::vector<EventRecord>& records) override;
    Outcome Events(std::vector<StoredEvent>& out) override;
    Outcome RememberSignIn(const std::string& clientId, const std::string& signature,
                           std::int64_t expiresAt, std::int64_t now) override;
    bool Reachable() override;
    // SQLite's own quick check of the file.
    engine::Status Check() override;
    std::string LastError() const override;

  private:
    explicit SqliteServiceDatabase(sqlite3* db);
    Outcome FindUser(const char* sql, const std::string& key, User& out);
    // Prepared once for the connection's life; null (and the error in sqlite3_errmsg) when
    // the text does not compile.
    sqlite3_stmt* Prepared(const std::string& sql);

    sqlite3* db_ = nullptr;
    mutable std::mutex mutex_;
    std::string lastError_;
    std::map<std::string, sqlite3_stmt*> prepared_;
};

}  // namespace devservice
