/*
 * Runs one SQL statement with bound values and steps through its rows. Binds are kept as text with
 * a type until the first Next sends them all at once; libpq then holds the whole result, and
 * further calls only move row_ through it. Binding is refused from that point until Reset, which
 * also forgets the binds. The connection is held by reference and must outlive the statement.
 */
#include "devservice/PostgresStatement.h"

#include <libpq-fe.h>

#include <cstdlib>

#include "devservice/PostgresConnection.h"

namespace devservice {

namespace {

// Parameter types are sent, so that a bind the statement does not name is no error.
constexpr unsigned kText = 25;
constexpr unsigned kInt8 = 20;
constexpr int kMaxParameters = 64;

}  // namespace

PostgresStatement::PostgresStatement(PostgresConnection& db, std::string sql)
    : db_(db), sql_(std::move(sql)) {}

PostgresStatement::~PostgresStatement() { Clear(); }

void PostgresStatement::Clear() {
    PQclear(result_);
    result_ = nullptr;
    rows_ = 0;
    row_ = -1;
    failed_.reset();
}

// Indexes start at 1. A gap is filled with NULL of type text: binding 3 first leaves 1 and 2 as
// NULL until they are set.
bool PostgresStatement::Set(int index, std::optional<std::string> value, unsigned type) {
    if (index < 1 || index > kMaxParameters || result_ != nullptr || failed_) return false;
    if (values_.size() < static_cast<size_t>(index)) {
        values_.resize(static_cast<size_t>(index));
        types_.resize(static_cast<size_t>(index), kText);
    }
    values_[static_cast<size_t>(index - 1)] = std::move(value);
    types_[static_cast<size_t>(index - 1)] = type;
    return true;
}

bool PostgresStatement::Bind(int index, const std::string& text) { return Set(index, text, kText); }

bool PostgresStatement::Bind(int index, const std::optional<std::string>& text) {
    return Set(index, text, kText);
}

bool PostgresStatement::Bind(int index, std::int64_t value) {
    return Set(index, std::to_string(value), kInt8);
}

SqlStatement::Step PostgresStatement::Next() {
    if (failed_) return *failed_;
    if (result_ == nullptr) {
        std::vector<const char*> values;
        for (const auto& v : values_) values.push_back(v ? v->c_str() : nullptr);
        std::vector<Oid> types(types_.begin(), types_.end());
        result_ = PQexecParams(db_.Handle(), sql_.c_str(), static_cast<int>(values.size()),
                               types.data(), values.data(), nullptr, nullptr, 0);
        const ExecStatusType status =
            result_ != nullptr ? PQresultStatus(result_) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const char* state =
                result_ != nullptr ? PQresultErrorField(result_, PG_DIAG_SQLSTATE) : nullptr;
            std::string message =
                result_ != nullptr ? PQresultErrorMessage(result_) : PQerrorMessage(db_.Handle());
            while (!message.empty() && message.back() == '\n') message.pop_back();
            db_.SetError(message);
            // `state` points into result_, so it is compared before Clear frees that. Clear also
            // resets failed_, which is why failed_ is set after it.
            const bool unique = state != nullptr && std::string(state) == "23505";
            Clear();
            failed_ = unique ? Step::Constraint : Step::Error;
            return *failed_;
        }
        rows_ = status == PGRES_TUPLES_OK ? PQntuples(result_) : 0;
        row_ = -1;
    }
    // With two rows, row_ goes from -1 to 0 and 1; the third call returns Done. A command without
    // rows is Done at once.
    if (row_ + 1 < rows_) {
        ++row_;
        return Step::Row;
    }
    // Standing past the last row makes IsNull true for each column, so reads after Done give empty
    // values.
    row_ = rows_;
    return Step::Done;
}

void PostgresStatement::Reset() {
    Clear();
    values_.clear();
    types_.clear();
}

std::string PostgresStatement::Text(int column) const {
    if (IsNull(column)) return {};
    return std::string(PQgetvalue(result_, row_, column),
                       static_cast<size_t>(PQgetlength(result_, row_, column)));
}

std::optional<std::string> PostgresStatement::OptionalText(int column) const {
    if (IsNull(column)) return std::nullopt;
    return Text(column);
}

std::int64_t PostgresStatement::Int(int column) const {
    if (IsNull(column)) return 0;
    return std::strtoll(PQgetvalue(result_, row_, column), nullptr, 10);
}

// The readers rely on this check: a bad column or no current row counts as NULL, and libpq is not
// asked.
bool PostgresStatement::IsNull(int column) const {
    return result_ == nullptr || row_ < 0 || row_ >= rows_ || column < 0 ||
           column >= PQnfields(result_) || PQgetisnull(result_, row_, column) == 1;
}

}  // namespace devservice
