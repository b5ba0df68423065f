#include "devservice/ServiceDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace devservice {

namespace {

constexpr const char* kSchema = R"sql(
PRAGMA foreign_keys = ON;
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
)sql";

constexpr const char* kUserColumns =
    "SELECT guid, email, password_record, first_name, last_name, status, percent_fill FROM users ";

// One prepared statement, finalised with the object.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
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
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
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

ServiceDatabase::ServiceDatabase(sqlite3* db) : db_(db) {}

ServiceDatabase::~ServiceDatabase() { sqlite3_close(db_); }

std::unique_ptr<ServiceDatabase> ServiceDatabase::Open(const std::string& path,
                                                       std::string& error) {
    // The file holds e-mails and password hashes: only its owner reads it. An existing file
    // keeps the mode it has.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
        error = "cannot open database " + path + ": " +
                (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    if (!Exec(db, kSchema)) {
        error = "cannot prepare database " + path + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<ServiceDatabase>(new ServiceDatabase(db));
}

bool ServiceDatabase::Check(std::string& error) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "PRAGMA quick_check");
    if (!s.Ok()) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    const int rc = s.Step();
    if (rc != SQLITE_ROW) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    const std::string verdict = s.Text(0);
    if (verdict != "ok") {
        error = verdict;
        return false;
    }
    return true;
}

std::string ServiceDatabase::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

ServiceDatabase::Outcome ServiceDatabase::AddUser(const User& user) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "INSERT INTO users (guid, email, password_record, first_name, last_name, status, "
                "percent_fill) VALUES (?, ?, ?, ?, ?, ?, ?)");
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
    return (rc & 0xFF) == SQLITE_CONSTRAINT ? Outcome::AlreadyThere : Outcome::Failed;
}

ServiceDatabase::Outcome ServiceDatabase::SetUserStatus(const std::string& email,
                                                        const std::string& status) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "UPDATE users SET status = ? WHERE email = ?");
    if (!s.Ok() || !s.Bind(1, status) || !s.Bind(2, email) || s.Step() != SQLITE_DONE) {
        lastError_ = sqlite3_errmsg(db_);
        return Outcome::Failed;
    }
    return sqlite3_changes(db_) > 0 ? Outcome::Done : Outcome::NotFound;
}

ServiceDatabase::Outcome ServiceDatabase::FindUser(const char* where, const std::string& key,
                                                   User& out) {
    std::lock_guard lock(mutex_);
    const std::string sql = std::string(kUserColumns) + where;
    Statement s(db_, sql.c_str());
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

ServiceDatabase::Outcome ServiceDatabase::FindUserByEmail(const std::string& email, User& out) {
    return FindUser("WHERE email = ?", email, out);
}

ServiceDatabase::Outcome ServiceDatabase::FindUserByGuid(const std::string& guid, User& out) {
    return FindUser("WHERE guid = ?", guid, out);
}

ServiceDatabase::Outcome ServiceDatabase::MarkSignedIn(const std::string& clientId,
                                                       const std::string& deviceToken,
                                                       const std::string& userGuid,
                                                       const std::string& at) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "INSERT INTO devices (client_id, device_token, user_guid, signed_in_at) "
                "VALUES (?, ?, ?, ?) ON CONFLICT(client_id) DO UPDATE SET "
                "device_token = excluded.device_token, user_guid = excluded.user_guid, "
                "signed_in_at = excluded.signed_in_at");
    if (!s.Ok() || !s.Bind(1, clientId) || !s.Bind(2, deviceToken) || !s.Bind(3, userGuid) ||
        !s.Bind(4, at) || s.Step() != SQLITE_DONE) {
        lastError_ = sqlite3_errmsg(db_);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

ServiceDatabase::Outcome ServiceDatabase::SignedInUser(const std::string& clientId, User& out) {
    return FindUser("WHERE guid = (SELECT user_guid FROM devices WHERE client_id = ?)", clientId,
                    out);
}

ServiceDatabase::Outcome ServiceDatabase::StoreBatch(const std::string& sha256,
                                                     const std::string& receivedAt,
                                                     const std::vector<EventRecord>& records) {
    std::lock_guard lock(mutex_);
    if (!Exec(db_, "BEGIN IMMEDIATE")) {
        lastError_ = sqlite3_errmsg(db_);
        return Outcome::Failed;
    }
    auto fail = [&] {
        lastError_ = sqlite3_errmsg(db_);
        Exec(db_, "ROLLBACK");
        return Outcome::Failed;
    };
    {
        Statement batch(db_,
                        "INSERT INTO batches (sha256, received_at, event_count) VALUES (?, ?, ?) "
                        "ON CONFLICT(sha256) DO NOTHING");
        if (!batch.Ok() || !batch.Bind(1, sha256) || !batch.Bind(2, receivedAt) ||
            !batch.Bind(3, static_cast<std::int64_t>(records.size())) ||
            batch.Step() != SQLITE_DONE)
            return fail();
        if (sqlite3_changes(db_) == 0) {
            Exec(db_, "ROLLBACK");
            return Outcome::AlreadyThere;
        }
        Statement event(db_,
                        "INSERT INTO events (batch_sha256, received_at, event_type, device_token, "
                        "session_guid, app_id, installation_guid, user_guid, adv_guid, "
                        "google_cid, param1, param2, param3, param4, param5, param6, param7, "
                        "param8, param9, param10, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (!event.Ok()) return fail();
        for (const EventRecord& r : records) {
            event.Reset();
            bool ok = event.Bind(1, sha256) && event.Bind(2, receivedAt) &&
                      event.Bind(3, static_cast<std::int64_t>(r.eventType));
            for (size_t i = 0; ok && i < r.texts.size(); ++i)
                ok = event.Bind(static_cast<int>(4 + i), r.texts[i]);
            if (!ok || event.Step() != SQLITE_DONE) return fail();
        }
    }
    if (!Exec(db_, "COMMIT")) return fail();
    return Outcome::Done;
}

ServiceDatabase::Outcome ServiceDatabase::Events(std::vector<StoredEvent>& out) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT id, batch_sha256, received_at, event_type, device_token, session_guid, "
                "app_id, installation_guid, user_guid, adv_guid, google_cid, param1, param2, "
                "param3, param4, param5, param6, param7, param8, param9, param10, created_at "
                "FROM events ORDER BY id");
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
