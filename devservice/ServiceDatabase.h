#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devservice/EventRecord.h"

struct sqlite3;

namespace devservice {

// The service's SQLite store: users, which user each client's device signed in as, and the
// received event batches. Every statement is prepared with bound values. Safe to share between
// the server's threads.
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

    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase&) = delete;
    ServiceDatabase& operator=(const ServiceDatabase&) = delete;

    // Opens or creates the file and its tables; empty with `error` set when it cannot.
    static std::unique_ptr<ServiceDatabase> Open(const std::string& path, std::string& error);

    // AlreadyThere when the e-mail (ASCII case ignored) is taken.
    Outcome AddUser(const User& user);
    Outcome SetUserStatus(const std::string& email, const std::string& status);
    // Failed on a storage error; NotFound leaves `out` empty.
    Outcome FindUserByEmail(const std::string& email, User& out);
    Outcome FindUserByGuid(const std::string& guid, User& out);

    // Records that the calling client's device is signed in to the user.
    Outcome MarkSignedIn(const std::string& clientId, const std::string& deviceToken,
                         const std::string& userGuid, const std::string& at);
    // The user last signed in through the client.
    Outcome SignedInUser(const std::string& clientId, User& out);

    // All records of one batch in one transaction; AlreadyThere (nothing stored) when a batch
    // with that digest was stored before.
    Outcome StoreBatch(const std::string& sha256, const std::string& receivedAt,
                       const std::vector<EventRecord>& records);
    Outcome Events(std::vector<StoredEvent>& out);

    // SQLite's own quick check of the file; false with `error` naming the damage.
    bool Check(std::string& error);

    // The last storage error, for the log.
    std::string LastError() const;

  private:
    explicit ServiceDatabase(sqlite3* db);
    Outcome FindUser(const char* sql, const std::string& key, User& out);

    sqlite3* db_ = nullptr;
    mutable std::mutex mutex_;
    std::string lastError_;
};

}  // namespace devservice
