/*
 * Implements the SQL connection interface on libpq. Open either hands over a connected object,
 * which closes the connection when destroyed, or returns the reason for failure. Prepare rewrites
 * the placeholders before making a statement, while Exec sends its text unchanged and keeps the
 * error of a failed call for ErrorText.
 */
#include "devservice/PostgresConnection.h"

#include <libpq-fe.h>

#include <algorithm>

#include "devservice/PostgresStatement.h"
#include "engine/core/NumberText.h"

namespace devservice {

namespace {

// Replaces libpq's default processor, which prints notices to stderr.
void IgnoreNotice(void*, const char*) {}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

PostgresConnection::~PostgresConnection() { PQfinish(conn_); }

engine::Result<std::unique_ptr<PostgresConnection>> PostgresConnection::Open(
    const std::string& location) {
    // The location may carry a password: it is never part of an error text.
    PGconn* conn = PQconnectdb(location.c_str());
    if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to conn, so it is copied before PQfinish. A failed connection still
        // has to be finished; null is allowed.
        const std::string why = Trimmed(conn != nullptr ? PQerrorMessage(conn) : "out of memory");
        PQfinish(conn);
        return engine::Status::Failure("cannot connect to the PostgreSQL database: " + why);
    }
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    return std::unique_ptr<PostgresConnection>(new PostgresConnection(conn));
}

std::unique_ptr<SqlStatement> PostgresConnection::Prepare(const std::string& sql) {
    return std::make_unique<PostgresStatement>(*this, Numbered(sql));
}

bool PostgresConnection::Exec(const std::string& sql) {
    // PQexec accepts several statements separated by semicolons, which a schema script relies on.
    PGresult* r = PQexec(conn_, sql.c_str());
    const ExecStatusType status = r != nullptr ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok) lastError_ = Trimmed(r != nullptr ? PQresultErrorMessage(r) : PQerrorMessage(conn_));
    PQclear(r);
    return ok;
}

// A bare ? takes the number after the highest so far: "a = ? AND b = ?5 AND c = ?" becomes $1, $5,
// $6. A repeated ?1 stays $1, so both places share one value.
std::string PostgresConnection::Numbered(const std::string& sql) {
    std::string out;
    int next = 1;
    bool quoted = false;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // A doubled quote inside a literal flips the flag twice and so leaves it set.
        if (c == '\'') quoted = !quoted;
        if (quoted || c != '?') {
            out += c;
            continue;
        }
        size_t end = i + 1;
        while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') ++end;
        if (end > i + 1) {
            const int n = engine::NumberText::Parse<int>(sql.substr(i + 1, end - i - 1)).ValueOr(0);
            out += '$' + std::to_string(n);
            next = std::max(next, n + 1);
            i = end - 1;
        } else {
            out += '$' + std::to_string(next++);
        }
    }
    return out;
}

}  // namespace devservice
