#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devservice/SqlStatement.h"

struct pg_result;

namespace devservice {

class PostgresConnection;

// A statement sent with its binds as typed text parameters when first stepped; rows are read
// from the whole result.
class PostgresStatement final : public SqlStatement {
  public:
    PostgresStatement(PostgresConnection& db, std::string sql);
    ~PostgresStatement() override;
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    bool Ok() const override { return true; }
    bool Bind(int index, const std::string& text) override;
    bool Bind(int index, const std::optional<std::string>& text) override;
    bool Bind(int index, std::int64_t value) override;
    Step Next() override;
    void Reset() override;

    std::string Text(int column) const override;
    std::optional<std::string> OptionalText(int column) const override;
    std::int64_t Int(int column) const override;
    bool IsNull(int column) const override;

  private:
    bool Set(int index, std::optional<std::string> value, unsigned type);
    void Clear();

    PostgresConnection& db_;
    std::string sql_;
    std::vector<std::optional<std::string>> values_;
    std::vector<unsigned> types_;
    pg_result* result_ = nullptr;
    int rows_ = 0;
    int row_ = -1;
    // Set when the statement was refused; it is not sent again until Reset().
    std::optional<Step> failed_;
};

}  // namespace devservice
