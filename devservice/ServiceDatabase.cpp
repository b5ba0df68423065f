#include "devservice/ServiceDatabase.h"

#include "devservice/PostgresServiceDatabase.h"
#include "devservice/SqliteServiceDatabase.h"

namespace devservice {

bool ServiceDatabase::IsPostgres(const std::string& location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ServiceDatabase> ServiceDatabase::Open(const std::string& location,
                                                       std::string& error) {
    if (IsPostgres(location)) return PostgresServiceDatabase::Open(location, error);
    return SqliteServiceDatabase::Open(location, error);
}

}  // namespace devservice
