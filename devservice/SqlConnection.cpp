/*
 * Picks the store's backend from the location text alone, so a mistyped PostgreSQL scheme is
 * opened as a SQLite path.
 */
#include "devservice/SqlConnection.h"

#include "devservice/PostgresConnection.h"
#include "devservice/ServiceDatabase.h"
#include "devservice/SqliteConnection.h"

namespace devservice {

engine::Result<std::unique_ptr<SqlConnection>> SqlConnection::Open(const std::string& location) {
    if (ServiceDatabase::IsPostgres(location)) return PostgresConnection::Open(location);
    return SqliteConnection::Open(location);
}

}  // namespace devservice
