/*
 * Opens one SQLite handle, owns it until destruction and lends it to the statements it prepares,
 * which therefore must not outlive it.
 */
#include "devservice/SqliteConnection.h"

#include <sqlite3.h>

#include "devservice/SqliteStatement.h"

namespace devservice {

SqliteConnection::~SqliteConnection() { sqlite3_close(db_); }

engine::Result<std::unique_ptr<SqliteConnection>> SqliteConnection::Open(const std::string& path) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error here, not a new empty database.
    const int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle that holds the message and needs closing, so the
        // text is copied out first.
        const std::string why = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return engine::Status::Failure("cannot open database " + path + ": " + why);
    }
    sqlite3_busy_timeout(db, 5000);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(db));
}

std::unique_ptr<SqlStatement> SqliteConnection::Prepare(const std::string& sql) {
    return std::make_unique<SqliteStatement>(db_, sql.c_str());
}

bool SqliteConnection::Exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SqliteConnection::ErrorText() const { return sqlite3_errmsg(db_); }

}  // namespace devservice
