/*
 * Declares the SQLite form of SqlStatement: bind the parameters, call Next until it stops giving
 * Row, and Reset before running it again with new values.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "devservice/SqlStatement.h"

struct sqlite3;
struct sqlite3_stmt;

namespace devservice {

// A SQLite prepared statement, finalised with the object.
class SqliteStatement final : public SqlStatement {
  public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement() override;
    // A copy would finalise the same handle twice.
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Ok() const override { return stmt_ != nullptr; }
    bool Bind(int index, const std::string& text) override;
    bool Bind(int index, const std::optional<std::string>& text) override;
    bool Bind(int index, std::int64_t value) override;
    Step Next() override;
    void Reset() override;

    // These read the row Next last returned; columns count from 0, while Bind indexes count from
    // 1.
    std::string Text(int column) const override;
    std::optional<std::string> OptionalText(int column) const override;
    std::int64_t Int(int column) const override;
    bool IsNull(int column) const override;

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace devservice
