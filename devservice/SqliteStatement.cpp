/*
 * Wraps one compiled SQLite statement: the constructor prepares the SQL, Bind fills parameters,
 * Next steps and turns SQLite's result codes into Step values, and the column readers take values
 * from the current row. A failed prepare leaves a null handle, on which Bind returns false and
 * Next returns Error.
 */
#include "devservice/SqliteStatement.h"

#include <sqlite3.h>

namespace devservice {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

bool SqliteStatement::Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's string may be gone before
    // Next runs.
    return stmt_ != nullptr &&
           sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqliteStatement::Bind(int index, const std::optional<std::string>& text) {
    if (!text) return stmt_ != nullptr && sqlite3_bind_null(stmt_, index) == SQLITE_OK;
    return Bind(index, *text);
}

bool SqliteStatement::Bind(int index, std::int64_t value) {
    return stmt_ != nullptr && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

SqlStatement::Step SqliteStatement::Next() {
    if (stmt_ == nullptr) return Step::Error;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    // The low byte is the primary code: SQLITE_CONSTRAINT_UNIQUE, 2067, masks to 19,
    // SQLITE_CONSTRAINT.
    return (rc & 0xFF) == SQLITE_CONSTRAINT ? Step::Constraint : Step::Error;
}

void SqliteStatement::Reset() {
    if (stmt_ == nullptr) return;
    // sqlite3_reset keeps old bindings; clearing them makes a parameter left unbound NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::string SqliteStatement::Text(int column) const {
    const unsigned char* p = sqlite3_column_text(stmt_, column);
    if (p == nullptr) return {};
    // The byte count keeps text after an embedded NUL.
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<std::string> SqliteStatement::OptionalText(int column) const {
    if (IsNull(column)) return std::nullopt;
    return Text(column);
}

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace devservice
