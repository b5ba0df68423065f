#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace devservice {

// One prepared statement with positional binds, finalised with the object. Binding or stepping
// a statement that failed to prepare reports failure instead of touching SQLite.
class SqliteStatement {
  public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    // The highest parameter number the statement names.
    int ParameterCount() const;
    bool Bind(int index, const std::string& text);
    bool Bind(int index, const std::optional<std::string>& text);
    bool Bind(int index, std::int64_t value);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    void Reset();

    std::string Text(int column) const;
    std::optional<std::string> OptionalText(int column) const;
    std::int64_t Int(int column) const;
    bool IsNull(int column) const;

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace devservice
