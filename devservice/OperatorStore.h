#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "devservice/SqlConnection.h"
#include "engine/core/Status.h"

namespace devservice {

// Operator accounts of the dashboard, their signed-in sessions and failed sign-ins, all in the
// database so that several service processes share them. Times are Unix seconds.
class OperatorStore {
  public:
    static constexpr int kMaxFailuresPerName = 5;
    static constexpr int kMaxFailuresPerAddress = 20;
    static constexpr std::int64_t kLockSeconds = 15 * 60;
    static constexpr std::int64_t kSessionSeconds = 8 * 3600;

    enum class Added { Done, AlreadyThere, Failed };
    enum class SignIn { Accepted, Refused, LockedOut, Failed };

    struct Session {
        std::string operatorName;
        std::string csrfToken;
        std::string timeZone;
    };

    explicit OperatorStore(SqlConnection& db) : db_(db) {}

    // Makes the tables; false with `error` set.
    engine::Status Prepare();

    Added AddOperator(const std::string& name, const std::string& passwordRecord,
                      const std::string& timeZone);
    // Locked out once the name or the address has failed too often within kLockSeconds; the
    // password is then not even looked at. Unknown names cost the same time as known ones.
    SignIn CheckSignIn(const std::string& name, const std::string& password,
                       const std::string& address, std::int64_t now);
    // The new session's cookie token; only its digest is stored.
    std::optional<std::string> StartSession(const std::string& name, std::int64_t now,
                                            Session& out);
    std::optional<Session> FindSession(const std::string& token, std::int64_t now);
    void EndSession(const std::string& token);

  private:
    int RecentFailures(const char* column, const std::string& key, std::int64_t now);

    SqlConnection& db_;
};

}  // namespace devservice
