#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "devservice/ServiceDatabase.h"

typedef struct pg_conn PGconn;

namespace devservice {

// The service's store on a PostgreSQL server, for several service processes on one database:
// nothing is kept between requests but the connections, batches are deduplicated by digest in
// the database, each batch is one statement (so one transaction), and the events table is
// partitioned by the day a batch arrived. A small pool of connections, each with its
// statements prepared once.
class PostgresServiceDatabase final : public ServiceDatabase {
  public:
    // `location` is a libpq connection URI ("postgresql://..."). Creates what is missing of
    // the schema; a failure when the server cannot be used.
    static engine::Result<std::unique_ptr<PostgresServiceDatabase>> Open(
        const std::string& location, size_t connections = 8);
    ~PostgresServiceDatabase() override;

    Outcome AddUser(const User& user) override;
    Outcome SetUserStatus(const std::string& email, const std::string& status) override;
    Outcome FindUserByEmail(const std::string& email, User& out) override;
    Outcome FindUserByGuid(const std::string& guid, User& out) override;
    Outcome MarkSignedIn(const std::string& clientId, const std::string& deviceToken,
                         const std::string& userGuid, const std::string& at) override;
    Outcome SignedInUser(const std::string& clientId, User& out) override;
    Outcome StoreBatch(const std::string& sha256, const std::string& receivedAt,
                       const std::vector<EventRecord>& records) override;
    Outcome Events(std::vector<StoredEvent>& out) override;
    Outcome RememberSignIn(const std::string& clientId, const std::string& signature,
                           std::int64_t expiresAt, std::int64_t now) override;
    bool Reachable() override;
    engine::Status Check() override;
    std::string LastError() const override;

  private:
    class Lease;
    struct Result;

    PostgresServiceDatabase(std::string location, size_t connections);
    // A connection with the statements prepared, or why none can be made.
    engine::Result<PGconn*> Connect() const;
    PGconn* Acquire();
    void Release(PGconn* conn, bool healthy);
    // The day's partition exists, made when it did not.
    bool EnsurePartition(PGconn* conn, const std::string& day);
    Outcome FindUser(const char* statement, const std::string& key, User& out);
    void Remember(const std::string& error);

    std::string location_;
    size_t capacity_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<PGconn*> idle_;
    size_t open_ = 0;
    std::set<std::string> partitions_;
    mutable std::mutex errorMutex_;
    std::string lastError_;
};

}  // namespace devservice
