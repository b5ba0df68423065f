#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "devservice/SqlStatement.h"
#include "engine/core/Result.h"

namespace devservice {

// The dashboard's own connection to the service's store (a SQLite file or a PostgreSQL
// database), shared by the server's threads: callers hold Lock() around every use.
class SqlConnection {
  public:
    virtual ~SqlConnection() = default;

    // A "postgresql://" or "postgres://" location is a PostgreSQL connection URI, anything
    // else a SQLite file, which must exist already (the service database makes it).
    static engine::Result<std::unique_ptr<SqlConnection>> Open(const std::string& location);

    virtual bool Postgres() const = 0;
    virtual std::unique_ptr<SqlStatement> Prepare(const std::string& sql) = 0;
    // Runs statements without results or parameters; false with ErrorText() set.
    virtual bool Exec(const std::string& sql) = 0;
    // The connection's last error text; call while holding the lock.
    virtual std::string ErrorText() const = 0;

    std::unique_lock<std::mutex> Lock() const { return std::unique_lock(mutex_); }

  private:
    mutable std::mutex mutex_;
};

}  // namespace devservice
