#include "devservice/SqlConnection.h"

#include "devservice/PostgresConnection.h"
#include "devservice/ServiceDatabase.h"
#include "devservice/SqliteConnection.h"

namespace devservice {

std::unique_ptr<SqlConnection> SqlConnection::Open(const std::string& location,
                                                   std::string& error) {
    if (ServiceDatabase::IsPostgres(location)) return PostgresConnection::Open(location, error);
    return SqliteConnection::Open(location, error);
}

}  // namespace devservice
