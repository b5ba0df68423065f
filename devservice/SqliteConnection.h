#pragma once

#include <memory>
#include <string>

#include "devservice/SqlConnection.h"

struct sqlite3;

namespace devservice {

// A SQLite file; waits up to five seconds for another connection's write lock.
class SqliteConnection final : public SqlConnection {
  public:
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // The file must exist already.
    static engine::Result<std::unique_ptr<SqliteConnection>> Open(const std::string& path);

    bool Postgres() const override { return false; }
    std::unique_ptr<SqlStatement> Prepare(const std::string& sql) override;
    bool Exec(const std::string& sql) override;
    std::string ErrorText() const override;

  private:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

}  // namespace devservice
