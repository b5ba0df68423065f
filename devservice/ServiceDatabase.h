#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devservice/EventRecord.h"
#include "engine/core/Result.h"
#include "engine/core/Status.h"

namespace devservice {

// The service's store: users, which user each client's device signed in as, the received
// event batches and the sign-ins already seen. A SQLite file (the embedded default) or a
// PostgreSQL database (several service processes on one store). Every value reaches the
// database as a bound parameter. Safe to share between the server's threads.
class ServiceDatabase {
  public:
    struct User {
        std::string guid;
        std::string email;
        std::string passwordRecord;  // PasswordHash text, never the password
        std::string firstName;
        std::string lastName;
        std::string status;  // "confirm", "wait_confirm", "not_confirmed" ...
        int percentFillProfile = 0;
    };

    struct StoredEvent {
        std::int64_t id = 0;
        std::string batchSha256;
        std::string receivedAt;
        EventRecord record;
    };

    enum class Outcome { Done, AlreadyThere, NotFound, Failed };

    virtual ~ServiceDatabase() = default;

    // A "postgresql://" or "postgres://" location is a PostgreSQL connection URI; anything
    // else is the path of a SQLite file. Opens or creates the store and its tables; a failure
    // says why it cannot.
    static engine::Result<std::unique_ptr<ServiceDatabase>> Open(const std::string& location);
    static bool IsPostgres(const std::string& location);

    // AlreadyThere when the e-mail (ASCII case ignored) is taken.
    virtual Outcome AddUser(const User& user) = 0;
    virtual Outcome SetUserStatus(const std::string& email, const std::string& status) = 0;
    // Failed on a storage error; NotFound leaves `out` empty.
    virtual Outcome FindUserByEmail(const std::string& email, User& out) = 0;
    virtual Outcome FindUserByGuid(const std::string& guid, User& out) = 0;

    // Records that the calling client's device is signed in to the user.
    virtual Outcome MarkSignedIn(const std::string& clientId, const std::string& deviceToken,
                                 const std::string& userGuid, const std::string& at) = 0;
    // The user last signed in through the client.
    virtual Outcome SignedInUser(const std::string& clientId, User& out) = 0;

    // All records of one batch in one transaction; AlreadyThere (nothing stored) when a batch
    // with that digest was stored before. `receivedAt` is the service's own clock text.
    virtual Outcome StoreBatch(const std::string& sha256, const std::string& receivedAt,
                               const std::vector<EventRecord>& records) = 0;
    virtual Outcome Events(std::vector<StoredEvent>& out) = 0;

    // Remembers a signed sign-in until `expiresAt` (Unix seconds); AlreadyThere when the same
    // client's same signature is remembered, which is a replay. Forgets what has expired.
    virtual Outcome RememberSignIn(const std::string& clientId, const std::string& signature,
                                   std::int64_t expiresAt, std::int64_t now) = 0;

    // A trivial query answers: for health checks.
    virtual bool Reachable() = 0;
    // The store's own check of itself; false with `error` naming the damage.
    virtual engine::Status Check() = 0;

    // The last storage error, for the log.
    virtual std::string LastError() const = 0;
};

}  // namespace devservice
