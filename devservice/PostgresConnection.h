#pragma once

#include <memory>
#include <string>

#include "devservice/SqlConnection.h"

struct pg_conn;

namespace devservice {

// A PostgreSQL database, one connection; statements are written with SQLite's ?N binds and
// sent with $N ones.
class PostgresConnection final : public SqlConnection {
  public:
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    static engine::Result<std::unique_ptr<PostgresConnection>> Open(const std::string& location);

    bool Postgres() const override { return true; }
    std::unique_ptr<SqlStatement> Prepare(const std::string& sql) override;
    bool Exec(const std::string& sql) override;
    std::string ErrorText() const override { return lastError_; }

    pg_conn* Handle() const { return conn_; }
    void SetError(std::string text) { lastError_ = std::move(text); }
    // SQLite's ?N and ? binds as $N, outside quoted literals.
    static std::string Numbered(const std::string& sql);

  private:
    explicit PostgresConnection(pg_conn* conn) : conn_(conn) {}
    pg_conn* conn_ = nullptr;
    std::string lastError_;
};

}  // namespace devservice
