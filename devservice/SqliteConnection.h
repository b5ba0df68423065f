#pragma once

#include <memory>
#include <mutex>
#include <string>

struct sqlite3;

namespace devservice {

// One SQLite connection shared by the threads of the server: callers hold Lock() around every
// use of Handle(). Waits up to five seconds for another connection's write lock.
class SqliteConnection {
  public:
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // The file must exist already (the service database makes it); empty with `error` set.
    static std::unique_ptr<SqliteConnection> Open(const std::string& path, std::string& error);

    sqlite3* Handle() const { return db_; }
    std::unique_lock<std::mutex> Lock() const { return std::unique_lock(mutex_); }
    // Runs statements without results; false with LastError() set.
    bool Exec(const char* sql);
    // The connection's last error text; call while holding the lock.
    std::string ErrorText() const;

  private:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
    mutable std::mutex mutex_;
};

}  // namespace devservice
