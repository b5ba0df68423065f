/*
 * Chooses the store by the form of the location: the two PostgreSQL URI prefixes open
 * PostgresServiceDatabase, and any other text opens SqliteServiceDatabase.
 */
#include "devservice/ServiceDatabase.h"

#include "devservice/PostgresServiceDatabase.h"
#include "devservice/SqliteServiceDatabase.h"

namespace devservice {

bool ServiceDatabase::IsPostgres(const std::string& location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

engine::Result<std::unique_ptr<ServiceDatabase>> ServiceDatabase::Open(
    const std::string& location) {
    if (IsPostgres(location)) return PostgresServiceDatabase::Open(location);
    return SqliteServiceDatabase::Open(location);
}

}  // namespace devservice
