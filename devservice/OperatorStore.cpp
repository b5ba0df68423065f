/*
 * Keeps operator accounts, sessions and failed sign-ins in SQL tables shared through one locked
 * connection. Prepare must have made the tables before the other methods can work. A sign-in first
 * counts recent failures, then checks the password, then records the outcome; a session is started
 * by a separate call, which hands out a random token. Later lookups hash the presented token and
 * search by that digest.
 */
#include "devservice/OperatorStore.h"

#include <openssl/rand.h>

#include "devservice/EventBatch.h"
#include "devservice/PasswordHash.h"

namespace devservice {

namespace {

// The same tables in both stores; only the integer type differs.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS operators (
  name TEXT PRIMARY KEY,
  password_record TEXT NOT NULL,
  time_zone TEXT NOT NULL DEFAULT 'UTC'
);
CREATE TABLE IF NOT EXISTS operator_sessions (
  token_sha256 TEXT PRIMARY KEY,
  operator TEXT NOT NULL REFERENCES operators(name),
  csrf TEXT NOT NULL,
  expires_at $INT$ NOT NULL
);
CREATE TABLE IF NOT EXISTS operator_failures (
  name TEXT NOT NULL,
  address TEXT NOT NULL,
  at $INT$ NOT NULL
);
CREATE INDEX IF NOT EXISTS operator_failures_by_name ON operator_failures(name, at);
CREATE INDEX IF NOT EXISTS operator_failures_by_address ON operator_failures(address, at);
)sql";

// Gives two hex digits per byte, so 32 bytes become 64 characters. More than 64 bytes, or a
// failing generator, gives nullopt rather than weaker output.
std::optional<std::string> RandomHex(size_t bytes) {
    unsigned char buffer[64];
    if (bytes > sizeof buffer || RAND_bytes(buffer, static_cast<int>(bytes)) != 1)
        return std::nullopt;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        out += kDigits[buffer[i] >> 4];
        out += kDigits[buffer[i] & 15];
    }
    return out;
}

}  // namespace

engine::Status OperatorStore::Prepare() {
    auto lock = db_.Lock();
    std::string schema = kSchema;
    // The search restarts from the beginning after each replacement; it ends because neither type
    // name contains the five-character marker.
    for (size_t at = schema.find("$INT$"); at != std::string::npos; at = schema.find("$INT$"))
        schema.replace(at, 5, db_.Postgres() ? "BIGINT" : "INTEGER");
    if (db_.Exec(schema)) return engine::Status::Success();
    return engine::Status::Failure("cannot prepare the operator tables: " + db_.ErrorText());
}

OperatorStore::Added OperatorStore::AddOperator(const std::string& name,
                                                const std::string& passwordRecord,
                                                const std::string& timeZone) {
    auto lock = db_.Lock();
    auto s =
        db_.Prepare("INSERT INTO operators (name, password_record, time_zone) VALUES (?, ?, ?)");
    if (!s->Bind(1, name) || !s->Bind(2, passwordRecord) || !s->Bind(3, timeZone))
        return Added::Failed;
    const auto rc = s->Next();
    if (rc == SqlStatement::Step::Done) return Added::Done;
    // The primary key on name detects duplicates, so no lookup is needed beforehand and two
    // processes adding the same name cannot both succeed.
    return rc == SqlStatement::Step::Constraint ? Added::AlreadyThere : Added::Failed;
}

// Takes no lock itself, so the caller must hold it. The column name is spliced into the SQL
// because a bind can't stand for an identifier; pass only a fixed column name, never request data.
// Returns -1 when the query fails, which callers must tell apart from zero failures. With now =
// 10000 the window is 900 seconds, so rows with at > 9100 count.
int OperatorStore::RecentFailures(const char* column, const std::string& key, std::int64_t now) {
    const std::string sql =
        std::string("SELECT count(*) FROM operator_failures WHERE ") + column + " = ? AND at > ?";
    auto s = db_.Prepare(sql);
    if (!s->Bind(1, key) || !s->Bind(2, now - kLockSeconds) || s->Next() != SqlStatement::Step::Row)
        return -1;
    return static_cast<int>(s->Int(0));
}

OperatorStore::SignIn OperatorStore::CheckSignIn(const std::string& name,
                                                 const std::string& password,
                                                 const std::string& address, std::int64_t now) {
    std::string record;
    {
        auto lock = db_.Lock();
        const int byName = RecentFailures("name", name, now);
        const int byAddress = RecentFailures("address", address, now);
        if (byName < 0 || byAddress < 0) return SignIn::Failed;
        // With a limit of 5 per name, the fifth failure is still answered Refused and the next
        // attempt LockedOut. Locked-out attempts return before the insert below, so they don't
        // prolong the lock.
        if (byName >= kMaxFailuresPerName || byAddress >= kMaxFailuresPerAddress)
            return SignIn::LockedOut;
        auto s = db_.Prepare("SELECT password_record FROM operators WHERE name = ?");
        if (!s->Bind(1, name)) return SignIn::Failed;
        const auto rc = s->Next();
        if (rc == SqlStatement::Step::Row)
            record = s->Text(0);
        else if (rc != SqlStatement::Step::Done)
            return SignIn::Failed;
    }
    // The hash is slow on purpose: it runs without the lock.
    const bool match = !record.empty()
                           ? PasswordHash::Verify(password, record)
                           : (PasswordHash::Verify(password, PasswordHash::Decoy()), false);
    // The lock is taken again because the first one ended with its block, letting other threads
    // use the connection during the hash.
    auto lock = db_.Lock();
    if (match) {
        // Only this name's failures are cleared, including those from other addresses. Failures
        // the address collected under other names still count against it.
        auto clear = db_.Prepare("DELETE FROM operator_failures WHERE name = ?");
        clear->Bind(1, name);
        clear->Next();
        return SignIn::Accepted;
    }
    // Unknown names are recorded too, so they run into the same lockout as existing ones.
    auto failed = db_.Prepare("INSERT INTO operator_failures (name, address, at) VALUES (?, ?, ?)");
    if (!failed->Bind(1, name) || !failed->Bind(2, address) || !failed->Bind(3, now) ||
        failed->Next() != SqlStatement::Step::Done)
        return SignIn::Failed;
    return SignIn::Refused;
}

// Fills out before the session row is written, so its contents count only when a token is
// returned. An unknown operator gives nullopt.
std::optional<std::string> OperatorStore::StartSession(const std::string& name, std::int64_t now,
                                                       Session& out) {
    auto token = RandomHex(32);
    auto csrf = RandomHex(32);
    if (!token || !csrf) return std::nullopt;
    auto lock = db_.Lock();
    auto zone = db_.Prepare("SELECT time_zone FROM operators WHERE name = ?");
    if (!zone->Bind(1, name) || zone->Next() != SqlStatement::Step::Row) return std::nullopt;
    out.operatorName = name;
    out.csrfToken = *csrf;
    out.timeZone = zone->Text(0);
    // Expired sessions go whenever a new one starts.
    auto sweep = db_.Prepare("DELETE FROM operator_sessions WHERE expires_at <= ?");
    sweep->Bind(1, now);
    sweep->Next();
    auto s = db_.Prepare(
        "INSERT INTO operator_sessions (token_sha256, operator, csrf, expires_at) "
        "VALUES (?, ?, ?, ?)");
    if (!s->Bind(1, EventBatch::Sha256Hex(*token)) || !s->Bind(2, name) || !s->Bind(3, *csrf) ||
        !s->Bind(4, now + kSessionSeconds) || s->Next() != SqlStatement::Step::Done)
        return std::nullopt;
    return token;
}

std::optional<OperatorStore::Session> OperatorStore::FindSession(const std::string& token,
                                                                 std::int64_t now) {
    // StartSession issues tokens of exactly 64 characters, so other lengths are turned away
    // without hashing or a query.
    if (token.size() != 64) return std::nullopt;
    auto lock = db_.Lock();
    // The time zone comes from the operator's row at each lookup, so a change there reaches
    // sessions already open.
    auto s = db_.Prepare(
        "SELECT s.operator, s.csrf, o.time_zone FROM operator_sessions s "
        "JOIN operators o ON o.name = s.operator "
        "WHERE s.token_sha256 = ? AND s.expires_at > ?");
    if (!s->Bind(1, EventBatch::Sha256Hex(token)) || !s->Bind(2, now) ||
        s->Next() != SqlStatement::Step::Row)
        return std::nullopt;
    return Session{s->Text(0), s->Text(1), s->Text(2)};
}

// Ending an unknown or already ended session matches no row and changes nothing.
void OperatorStore::EndSession(const std::string& token) {
    auto lock = db_.Lock();
    auto s = db_.Prepare("DELETE FROM operator_sessions WHERE token_sha256 = ?");
    s->Bind(1, EventBatch::Sha256Hex(token));
    s->Next();
}

}  // namespace devservice
