/*
 * Keeps users, devices, event batches and used sign-in signatures in one SQLite file behind a
 * single connection. A call on the open store takes mutex_, borrows a cached statement through
 * Prepared, wraps it in a Statement that resets it on leaving, and turns SQLite's result code into
 * an answer. The lock spans the whole call because the cached statements, sqlite3_changes and
 * sqlite3_errmsg belong to the connection, and another thread's call in between would disturb
 * them. Open builds the object only once the schema is in place.
 */
#include "devservice/SqliteServiceDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace devservice {

namespace {

// WAL with synchronous=NORMAL: a commit is one append to the log, and a process killed after it
// loses nothing (only a power cut can take the last commits).
constexpr const char* kSchema = R"sql(
PRAGMA foreign_keys = ON;
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS users (
  guid TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_record TEXT NOT NULL,
  first_name TEXT NOT NULL DEFAULT '',
  last_name TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL,
  percent_fill INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS devices (
  client_id TEXT PRIMARY KEY,
  device_token TEXT NOT NULL,
  user_guid TEXT NOT NULL REFERENCES users(guid),
  signed_in_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS batches (
  sha256 TEXT PRIMARY KEY,
  received_at TEXT NOT NULL,
  event_count INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  batch_sha256 TEXT NOT NULL REFERENCES batches(sha256),
  received_at TEXT NOT NULL,
  event_type INTEGER NOT NULL,
  device_token TEXT, session_guid TEXT, app_id TEXT, installation_guid TEXT, user_guid TEXT,
  adv_guid TEXT, google_cid TEXT,
  param1 TEXT, param2 TEXT, param3 TEXT, param4 TEXT, param5 TEXT,
  param6 TEXT, param7 TEXT, param8 TEXT, param9 TEXT, param10 TEXT,
  created_at TEXT
);
CREATE TABLE IF NOT EXISTS signin_replays (
  client_id TEXT NOT NULL,
  signature TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  PRIMARY KEY (client_id, signature)
);
CREATE INDEX IF NOT EXISTS signin_replays_expiry ON signin_replays(expires_at);
)sql";

// ReadUser reads these by position, so the two orders must match; the trailing space lets a WHERE
// clause be appended directly.
constexpr const char* kUserColumns =
    "SELECT guid, email, password_record, first_name, last_name, status, percent_fill FROM users ";

// One use of a statement the connection prepared once; reset for the next use on leaving.
class Statement {
  public:
    // Borrows the statement, which may be null; prepared_ keeps ownership, so nothing is finalized
    // here.
    explicit Statement(sqlite3_stmt* prepared) : stmt_(prepared) {}
    // A lookup that stops at its first row leaves the statement active. The reset ends that read,
    // which would otherwise stay open and hold back WAL checkpoints.
    ~Statement() { Reset(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may die before the step. An
    // empty string is stored as empty text, not as NULL.
    bool Bind(int index, const std::string& text) {
        return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    bool Bind(int index, const std::optional<std::string>& text) {
        if (!text) return sqlite3_bind_null(stmt_, index) == SQLITE_OK;
        return Bind(index, *text);
    }
    bool Bind(int index, std::int64_t value) {
        return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
    }
    int Step() { return sqlite3_step(stmt_); }
    // sqlite3_reset keeps bound values, so they are cleared separately; otherwise a parameter left
    // unbound in the next use would carry the old value.
    void Reset() {
        if (stmt_ == nullptr) return;
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // The text is fetched before its byte count, since fetching may convert the value and change
    // its length. NULL comes back as an empty string; OptionalText keeps the two apart.
    std::string Text(int column) const {
        const unsigned char* p = sqlite3_column_text(stmt_, column);
        if (p == nullptr) return {};
        return std::string(reinterpret_cast<const char*>(p),
                           static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
    }
    std::optional<std::string> OptionalText(int column) const {
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
        return Text(column);
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

void ReadUser(const Statement& s, ServiceDatabase::User& out) {
    out.guid = s.Text(0);
    out.email = s.Text(1);
    out.passwordRecord = s.Text(2);
    out.firstName = s.Text(3);
    out.lastName = s.Text(4);
    out.status = s.Text(5);
    out.percentFillProfile = static_cast<int>(s.Int(6));
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

SqliteServiceDatabase::SqliteServiceDatabase(sqlite3* db) : db_(db) {}

// sqlite3_close refuses while a statement is unfinalized, so the cache goes first.
SqliteServiceDatabase::~SqliteServiceDatabase() {
    for (auto& [sql, stmt] : prepared_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

// Returns the one statement kept for this exact SQL text, preparing it on first use. The caller
// holds mutex_ and must not have the same text in use already, as both uses would share one
// cursor. Entries stay until destruction, so values must be bound and not written into the text,
// or the map would grow with each value. A failed prepare gives null and is not cached, so the
// next call tries again.
sqlite3_stmt* SqliteServiceDatabase::Prepared(const std::string& sql) {
    auto it = prepared_.find(sql);
    if (it != prepared_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK)
        return nullptr;
    prepared_.emplace(sql, stmt);
    return stmt;
}

bool SqliteServiceDatabase::Reachable() {
    std::lock_guard lock(mutex_);
    Statement s(Prepared("SELECT 1"));
    if (s.Ok() && s.Step() == SQLITE_ROW) return true;
    lastError_ = sqlite3_errmsg(db_);
    return false;
}

engine::Result<std::unique_ptr<SqliteServiceDatabase>> SqliteServiceDatabase::Open(
    const std::string& path) {
    // The file holds e-mails and password hashes: only its owner reads it. An existing file
    // keeps the mode it has.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The descriptor served only to create the file with its mode. It is closed before SQLite
    // opens the file, because closing any descriptor of a file drops the process's POSIX locks on
    // it.
    if (fd >= 0) ::close(fd);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return engine::Status::Failure("cannot open database " + path + ": " + why);
    }
    // Set before the schema runs, because creating tables needs a lock that another connection may
    // hold.
    sqlite3_busy_timeout(db, 5000);
    // Runs at each open: foreign_keys and synchronous last only as long as the connection. IF NOT
    // EXISTS leaves existing tables as they are, so a column added to the schema text does not
    // reach an older file.
    if (!Exec(db, kSchema)) {
        const std::string why = sqlite3_errmsg(db);
        sqlite3_close(db);
        return engine::Status::Failure("cannot prepare database " + path + ": " + why);
    }
    return std::unique_ptr<SqliteServiceDatabase>(new SqliteServiceDatabase(db));
}

// quick_check yields the single row "ok" for a sound file and otherwise rows naming problems, the
// first of which becomes the failure text. LastError() is not touched.
engine::Status SqliteServiceDatabase::Check() {
    std::lock_guard lock(mutex_);
    Statement s(Prepared("PRAGMA quick_check"));
    if (!s.Ok()) {
        return engine::Status::Failure(sqlite3_errmsg(db_));
    }
    const int rc = s.Step();
    if (rc != SQLITE_ROW) {
        return engine::Status::Failure(sqlite3_errmsg(db_));
    }
    const std::string verdict = s.Text(0);
    if (verdict != "ok") {
        return engine::Status::Failure(verdict);
    }
    return engine::Status::Success();
}

// Returns a copy of the latest recorded failure, from whichever thread. A later success does not
// clear it, so it has meaning only after a call that reported a failure.
std::string SqliteServiceDatabase::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

ServiceDatabase::Outcome SqliteServiceDatabase::AddUser(const User& user) {
    std::lock_guard lock(mutex_);
    Statement s(
        Prepared("INSERT INTO users (guid, email, password_record, first_name, last_name, status, "
                 "percent_fill) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    if (!s.Ok() || !s.Bind(1, user.guid) || !s.Bind(2, user.email) ||
        !s.Bind(3, user.passwordRecord) || !s.Bind(4, user.firstName) ||
        !s.Bind(5, user.lastName) || !s.Bind(6, user.status) ||
        !s.Bind(7, static_cast<std::int64_t>(user.percentFillProfile))) {
        lastError_ = sqlite3_errmsg(db_);
        return Outcome::Failed;
    }
    const int rc = s.Step();
    if (rc == SQLITE_DONE) return Outcome::Done;
    lastError_ = sqlite3_errmsg(db_);
    // An extended result code keeps its primary code in the low byte: 2067 (unique constraint) &
    // 0xFF is 19, SQLITE_CONSTRAINT. A taken guid and a taken email both end as AlreadyThere.
    return (rc & 0xFF) == SQLITE_CONSTRAINT ? Outcome::AlreadyThere : Outcome::Failed;
}

ServiceDatabase::Outcome SqliteServiceDatabase::SetUserStatus(const std::string& email,
                                                              const std::string& status) {
    std::lock_guard lock(mutex_);
    Statement s(Prepared("UPDATE users SET status = ? WHERE email = ?"));
    if (!s.Ok() || !s.Bind(1, status) || !s.Bind(2, email) || s.Step() != SQLITE_DONE) {
        lastError_ = sqlite3_errmsg(db_);
        return Outcome::Failed;
    }
    // Counts the rows the WHERE matched, so setting the status a user already has is still Done.
    return sqlite3_changes(db_) > 0 ? Outcome::Done : Outcome::NotFound;
}

// The where text is pasted into the SQL, so it must be a fixed clause with exactly one
// placeholder, which key fills. It takes the lock itself, so the lookups built on it do not. out
// is written only when a row is found.
ServiceDatabase::Outcome SqliteServiceDatabase::FindUser(const char* where, const std::string& key,
                                                         User& out) {
    std::lock_guard lock(mutex_);
    const std::string sql = std::string(kUserColumns) + where;
    Statement s(Prepared(sql.c_str()));
    if (!s.Ok() || !s.Bind(1, key)) {
        lastError_ = sqlite3_errmsg(db_);
        return Outcome::Failed;
    }
    const int rc = s.Step();
    if (rc == SQLITE_ROW) {
        ReadUser(s, out);
        return Outcome::Done;
    }
    if (rc == SQLITE_DONE) return Outcome::NotFound;
    lastError_ = sqlite3_errmsg(db_);
    return Outcome::Failed;
}

// The column's NOCASE collation applies to the comparison: ANN and ann match, but letters outside
// ASCII keep their case.
ServiceDatabase::Outcome SqliteServiceDatabase::FindUserByEmail(const std::string& email,
                                                                User& out) {
    return FindUser("WHERE email = ?", email, out);
}

ServiceDatabase::Outcome SqliteServiceDatabase::FindUserByGuid(const std::string& guid, User& out) {
    return FindUser("WHERE guid = ?", guid, out);
}

// Keeps one row per client id: if a client signs in as u1 and then as u2, the second call
// overwrites token, user and time. The foreign key refuses a userGuid that has no users row, which
// returns Failed.
ServiceDatabase::Outcome SqliteServiceDatabase::MarkSignedIn(const std::string& clientId,
                                                             const std::string& deviceToken,
                                                             const std::string& userGuid,
                                                             const std::string& at) {
    std::lock_guard lock(mutex_);
    Statement s(
        Prepared("INSERT INTO devices (client_id, device_token, user_guid, signed_in_at) "
                 "VALUES (?, ?, ?, ?) ON CONFLICT(client_id) DO UPDATE SET "
                 "device_token = excluded.device_token, user_guid = excluded.user_guid, "
                 "signed_in_at = excluded.signed_in_at"));
    if (!s.Ok() || !s.Bind(1, clientId) || !s.Bind(2, deviceToken) || !s.Bind(3, userGuid) ||
        !s.Bind(4, at) || s.Step() != SQLITE_DONE) {
        lastError_ = sqlite3_errmsg(db_);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// For a client with no devices row the subquery is NULL, which equals no guid, so the answer is
// NotFound.
ServiceDatabase::Outcome SqliteServiceDatabase::SignedInUser(const std::string& clientId,
                                                             User& out) {
    return FindUser("WHERE guid = (SELECT user_guid FROM devices WHERE client_id = ?)", clientId,
                    out);
}

// Done means the pair of client and signature is new, AlreadyThere that it was seen and has not
// expired. Expired rows go first, so that they neither pile up nor block a new insert. With now =
// 1000 a row expiring at 999 is deleted, while one expiring at 1000 stays and still refuses its
// signature.
ServiceDatabase::Outcome SqliteServiceDatabase::RememberSignIn(const std::string& clientId,
                                                               const std::string& signature,
                                                               std::int64_t expiresAt,
                                                               std::int64_t now) {
    std::lock_guard lock(mutex_);
    {
        Statement forget(Prepared("DELETE FROM signin_replays WHERE expires_at < ?"));
        if (!forget.Ok() || !forget.Bind(1, now) || forget.Step() != SQLITE_DONE) {
            lastError_ = sqlite3_errmsg(db_);
            return Outcome::Failed;
        }
    }
    Statement s(
        Prepared("INSERT INTO signin_replays (client_id, signature, expires_at) VALUES (?, ?, ?) "
                 "ON CONFLICT(client_id, signature) DO NOTHING"));
    if (!s.Ok() || !s.Bind(1, clientId) || !s.Bind(2, signature) || !s.Bind(3, expiresAt) ||
        s.Step() != SQLITE_DONE) {
        lastError_ = sqlite3_errmsg(db_);
        return Outcome::Failed;
    }
    // DO NOTHING also ends in SQLITE_DONE, so only the change count tells a fresh row (1) from a
    // known one (0).
    return sqlite3_changes(db_) > 0 ? Outcome::Done : Outcome::AlreadyThere;
}

// Stores a batch and its events in one transaction, so either all rows appear or none. The hash is
// the key that makes a repeated upload harmless: the second call finds it and adds no events.
ServiceDatabase::Outcome SqliteServiceDatabase::StoreBatch(
    const std::string& sha256, const std::string& receivedAt,
    const std::vector<EventRecord>& records) {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
    // halfway through the inserts.
    if (!Exec(db_, "BEGIN IMMEDIATE")) {
        lastError_ = sqlite3_errmsg(db_);
        return Outcome::Failed;
    }
    // The message is saved before the ROLLBACK, which would replace it.
    auto fail = [&] {
        lastError_ = sqlite3_errmsg(db_);
        Exec(db_, "ROLLBACK");
        return Outcome::Failed;
    };
    {
        // The batch row comes first because each event refers to it through a foreign key.
        Statement batch(
            Prepared("INSERT INTO batches (sha256, received_at, event_count) VALUES (?, ?, ?) "
                     "ON CONFLICT(sha256) DO NOTHING"));
        if (!batch.Ok() || !batch.Bind(1, sha256) || !batch.Bind(2, receivedAt) ||
            !batch.Bind(3, static_cast<std::int64_t>(records.size())) ||
            batch.Step() != SQLITE_DONE)
            return fail();
        if (sqlite3_changes(db_) == 0) {
            Exec(db_, "ROLLBACK");
            return Outcome::AlreadyThere;
        }
        Statement event(
            Prepared("INSERT INTO events (batch_sha256, received_at, event_type, device_token, "
                     "session_guid, app_id, installation_guid, user_guid, adv_guid, "
                     "google_cid, param1, param2, param3, param4, param5, param6, param7, "
                     "param8, param9, param10, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        if (!event.Ok()) return fail();
        for (const EventRecord& r : records) {
            // SQLite refuses binds on a statement that has been stepped and not reset, so each
            // record starts with a reset; on the first pass it changes nothing.
            event.Reset();
            bool ok = event.Bind(1, sha256) && event.Bind(2, receivedAt) &&
                      event.Bind(3, static_cast<std::int64_t>(r.eventType));
            // The texts follow the column order of the INSERT: texts[0] goes to parameter 4,
            // device_token, and texts[17] to parameter 21, created_at.
            for (size_t i = 0; ok && i < r.texts.size(); ++i)
                ok = event.Bind(static_cast<int>(4 + i), r.texts[i]);
            if (!ok || event.Step() != SQLITE_DONE) return fail();
        }
    }
    if (!Exec(db_, "COMMIT")) return fail();
    return Outcome::Done;
}

// Appends to out in insertion order without clearing it. Rows read before an error stay there, so
// out is complete only on Done.
ServiceDatabase::Outcome SqliteServiceDatabase::Events(std::vector<StoredEvent>& out) {
    std::lock_guard lock(mutex_);
    Statement s(
        Prepared("SELECT id, batch_sha256, received_at, event_type, device_token, session_guid, "
                 "app_id, installation_guid, user_guid, adv_guid, google_cid, param1, param2, "
                 "param3, param4, param5, param6, param7, param8, param9, param10, created_at "
                 "FROM events ORDER BY id"));
    if (!s.Ok()) {
        lastError_ = sqlite3_errmsg(db_);
        return Outcome::Failed;
    }
    int rc = 0;
    while ((rc = s.Step()) == SQLITE_ROW) {
        StoredEvent e;
        e.id = s.Int(0);
        e.batchSha256 = s.Text(1);
        e.receivedAt = s.Text(2);
        e.record.eventType = static_cast<std::int32_t>(s.Int(3));
        // Columns count from 0 and parameters from 1, but the leading id column makes the offset 4
        // here too: texts[0] is again device_token.
        for (size_t i = 0; i < e.record.texts.size(); ++i)
            e.record.texts[i] = s.OptionalText(static_cast<int>(4 + i));
        out.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) {
        lastError_ = sqlite3_errmsg(db_);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

}  // namespace devservice
