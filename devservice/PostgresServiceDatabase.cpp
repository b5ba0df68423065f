/*
 * Stores users, device sign-ins, event batches and sign-in signatures in PostgreSQL through a
 * bounded pool of connections. Open creates the schema on a connection of its own; after that,
 * Connect prepares the full statement list on each connection before it joins the pool. An
 * operation takes a Lease, runs prepared statements by name, turns the result into an Outcome, and
 * gives the connection back when the Lease ends. Failures leave their text through Remember.
 * StoreBatch needs the day's partition in place before it inserts. mutex_ guards the pool and the
 * set of known partitions, errorMutex_ the error text alone.
 */
#include "devservice/PostgresServiceDatabase.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "devservice/PostgresText.h"

namespace devservice {

namespace {

// Several processes may start on one empty database at once: the schema is made under this
// advisory lock, so no two of them race one CREATE.
constexpr long long kSchemaLock = 0x5741535053455256;  // "WASPSERV"

// Open sends this as one string, which PostgreSQL runs as one transaction, so a failure leaves no
// half-made schema. It runs on every Open, so each step must be harmless when its work is already
// done; the DO block adds escaped_texts just where an existing events table lacks it. The unique
// index is on lower(email), so emails differing in letter case alone clash. received_day is in the
// primary key of events because PostgreSQL requires the partition column there.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  guid TEXT PRIMARY KEY,
  email TEXT NOT NULL,
  password_record TEXT NOT NULL,
  first_name TEXT NOT NULL DEFAULT '',
  last_name TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL,
  percent_fill INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS users_email ON users (lower(email));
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
  id BIGSERIAL,
  received_day DATE NOT NULL,
  batch_sha256 TEXT NOT NULL REFERENCES batches(sha256),
  received_at TEXT NOT NULL,
  event_type INTEGER NOT NULL,
  device_token TEXT, session_guid TEXT, app_id TEXT, installation_guid TEXT, user_guid TEXT,
  adv_guid TEXT, google_cid TEXT,
  param1 TEXT, param2 TEXT, param3 TEXT, param4 TEXT, param5 TEXT,
  param6 TEXT, param7 TEXT, param8 TEXT, param9 TEXT, param10 TEXT,
  created_at TEXT,
  escaped_texts INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (received_day, id)
) PARTITION BY RANGE (received_day);
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = 'events'::regclass AND
                 attname = 'escaped_texts' AND NOT attisdropped) THEN
    ALTER TABLE events ADD COLUMN escaped_texts INTEGER NOT NULL DEFAULT 0;
  END IF;
END $$;
CREATE TABLE IF NOT EXISTS signin_replays (
  client_id TEXT NOT NULL,
  signature TEXT NOT NULL,
  expires_at BIGINT NOT NULL,
  PRIMARY KEY (client_id, signature)
);
CREATE INDEX IF NOT EXISTS signin_replays_expiry ON signin_replays (expires_at);
)sql";

// The eighteen texts of an event. StoreBatch writes them and Events reads them by position, so
// their order and number must agree with EventRecord::texts and with the JSON indexes in
// Statements().
constexpr const char* kEventColumns =
    "device_token, session_guid, app_id, installation_guid, user_guid, adv_guid, google_cid, "
    "param1, param2, param3, param4, param5, param6, param7, param8, param9, param10, "
    "created_at";

// FindUser reads these columns by number, from 0 for guid to 6 for percent_fill, so their order
// must not change alone. As a macro it joins the literal that follows it at compile time.
#define WASP_USER_COLUMNS \
    "SELECT guid, email, password_record, first_name, last_name, status, percent_fill FROM users "

struct Prepared {
    const char* name;
    std::string sql;
    int params;
};

const std::vector<Prepared>& Statements() {
    static const std::vector<Prepared> all = [] {
        // Each record arrives as a JSON array: index 0 is the type, 1 to 18 the texts, 19 the
        // escape flags. The ->> operator turns a JSON null into SQL NULL, so an absent text stays
        // distinct from an empty one.
        std::string fromJson;
        for (int i = 1; i <= 18; ++i) fromJson += ", r.e->>" + std::to_string(i);
        fromJson += ", (r.e->>19)::integer";
        return std::vector<Prepared>{
            {"add_user",
             "INSERT INTO users (guid, email, password_record, first_name, last_name, status, "
             "percent_fill) VALUES ($1, $2, $3, $4, $5, $6, $7::integer)",
             7},
            {"set_status", "UPDATE users SET status = $1 WHERE lower(email) = lower($2)", 2},
            {"user_by_email", WASP_USER_COLUMNS "WHERE lower(email) = lower($1)", 1},
            {"user_by_guid", WASP_USER_COLUMNS "WHERE guid = $1", 1},
            {"signed_in_user",
             WASP_USER_COLUMNS "WHERE guid = (SELECT user_guid FROM devices WHERE client_id = $1)",
             1},
            {"mark_signed_in",
             "INSERT INTO devices (client_id, device_token, user_guid, signed_in_at) "
             "VALUES ($1, $2, $3, $4) ON CONFLICT (client_id) DO UPDATE SET "
             "device_token = excluded.device_token, user_guid = excluded.user_guid, "
             "signed_in_at = excluded.signed_in_at",
             4},
            // One statement is one transaction: the batch row and all its events, or nothing.
            // A digest already there inserts no event (the conflict waits for a batch still
            // being written by another process, then skips).
            {"store_batch",
             "WITH b AS (INSERT INTO batches (sha256, received_at, event_count) "
             "VALUES ($1, $2, $3::integer) ON CONFLICT (sha256) DO NOTHING RETURNING sha256), "
             "e AS (INSERT INTO events (received_day, batch_sha256, received_at, event_type, " +
                 std::string(kEventColumns) +
                 ", escaped_texts) SELECT $4::date, b.sha256, $2, (r.e->>0)::integer" + fromJson +
                 " FROM b, json_array_elements($5::json) WITH ORDINALITY AS r(e, n) "
                 "ORDER BY r.n RETURNING 1) "
                 "SELECT (SELECT count(*) FROM b), (SELECT count(*) FROM e)",
             5},
            {"events",
             "SELECT id, batch_sha256, received_at, event_type, " + std::string(kEventColumns) +
                 ", escaped_texts FROM events ORDER BY id",
             0},
            {"forget_signins", "DELETE FROM signin_replays WHERE expires_at < $1::bigint", 1},
            {"remember_signin",
             "INSERT INTO signin_replays (client_id, signature, expires_at) "
             "VALUES ($1, $2, $3::bigint) ON CONFLICT (client_id, signature) DO NOTHING",
             3},
            {"ping", "SELECT 1", 0},
        };
    }();
    return all;
}

#undef WASP_USER_COLUMNS

// IF NOT EXISTS raises a notice for what is already there, and libpq's default processor would
// print each one to stderr.
void IgnoreNotice(void*, const char*) {}

std::string Trimmed(const char* message) {
    std::string s = message != nullptr ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// "yyyy-mm-dd" of a real calendar day, and the day after it.
bool DayAndNext(const std::string& receivedAt, std::string& day, std::string& next) {
    if (receivedAt.size() < 10) return false;
    day = receivedAt.substr(0, 10);
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    // The %c catches what is left over after a short field: in "2024-1-05T" the T is read as a
    // fourth item, so the text is refused.
    if (std::sscanf(day.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return false;
    using namespace std::chrono;
    const year_month_day ymd{year{y}, month{m}, std::chrono::day{d}};
    if (!ymd.ok()) return false;
    // Going through sys_days carries over month and year ends: 2024-02-28 gives 2024-02-29, and
    // 2024-12-31 gives 2025-01-01. EnsurePartition uses the result as the partition's upper bound,
    // which the range excludes.
    const year_month_day after{sys_days{ymd} + days{1}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(after.year()),
                  static_cast<unsigned>(after.month()), static_cast<unsigned>(after.day()));
    next = text;
    return true;
}

}  // namespace

// The result of one statement, cleared with the object.
struct PostgresServiceDatabase::Result {
    // Takes ownership of r. A null r, which libpq returns when it is out of memory, needs no
    // special case: its status reads as a fatal error, its SQLSTATE and message as empty, and
    // PQclear ignores it.
    explicit Result(PGresult* r) : res(r) {}
    ~Result() { PQclear(res); }
    void Reset(PGresult* r) {
        PQclear(res);
        res = r;
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    bool Ok() const {
        const auto s = PQresultStatus(res);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    std::string State() const {
        const char* s = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        return s != nullptr ? s : "";
    }
    std::string Error() const { return Trimmed(PQresultErrorMessage(res)); }
    int Rows() const { return PQntuples(res); }
    std::string Text(int row, int column) const { return PQgetvalue(res, row, column); }
    std::optional<std::string> OptionalText(int row, int column) const {
        if (PQgetisnull(res, row, column)) return std::nullopt;
        return Text(row, column);
    }
    std::int64_t Int(int row, int column) const { return std::atoll(PQgetvalue(res, row, column)); }
    std::int64_t Changed() const { return std::atoll(PQcmdTuples(res)); }

    PGresult* res;
};

// One pooled connection for the length of an operation.
class PostgresServiceDatabase::Lease {
  public:
    // Blocks while the pool is used up. Conn() is null when no connection could be made, so an
    // operation must test it before calling Run.
    explicit Lease(PostgresServiceDatabase& db) : db_(db), conn_(db.Acquire()) {}
    ~Lease() {
        if (conn_ != nullptr) db_.Release(conn_, PQstatus(conn_) == CONNECTION_OK);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    PGconn* Conn() const { return conn_; }
    // The pointers borrow from values, which outlives the synchronous call. With no lengths given,
    // libpq reads each value up to its NUL terminator. SQL NULL cannot be passed this way.
    Result Run(const char* statement, const std::vector<std::string>& values) const {
        std::vector<const char*> pointers;
        pointers.reserve(values.size());
        for (const auto& v : values) pointers.push_back(v.c_str());
        return Result(PQexecPrepared(conn_, statement, static_cast<int>(values.size()),
                                     pointers.data(), nullptr, nullptr, 0));
    }

  private:
    PostgresServiceDatabase& db_;
    PGconn* conn_;
};

// A capacity of 0 would leave Acquire waiting for ever, so it is raised to 1.
PostgresServiceDatabase::PostgresServiceDatabase(std::string location, size_t connections)
    : location_(std::move(location)), capacity_(connections == 0 ? 1 : connections) {}

// Closes the idle connections only, so every Lease must have ended before the object is destroyed.
PostgresServiceDatabase::~PostgresServiceDatabase() {
    for (PGconn* c : idle_) PQfinish(c);
}

engine::Result<std::unique_ptr<PostgresServiceDatabase>> PostgresServiceDatabase::Open(
    const std::string& location, size_t connections) {
    // The location may carry a password: it is never part of an error text.
    PGconn* conn = PQconnectdb(location.c_str());
    if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
        const std::string why = Trimmed(conn != nullptr ? PQerrorMessage(conn) : "out of memory");
        PQfinish(conn);
        return engine::Status::Failure("cannot connect to the PostgreSQL database: " + why);
    }
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    // A session-level lock outlives the statement that takes it, so it still holds while the
    // schema runs as a separate call. Should the unlock fail, PQfinish ends the session and the
    // lock with it.
    const std::string lock = "SELECT pg_advisory_lock(" + std::to_string(kSchemaLock) + ")";
    const std::string unlock = "SELECT pg_advisory_unlock(" + std::to_string(kSchemaLock) + ")";
    Result locked(PQexec(conn, lock.c_str()));
    Result made(PQexec(conn, kSchema));
    Result unlocked(PQexec(conn, unlock.c_str()));
    if (!locked.Ok() || !made.Ok()) {
        const std::string why = locked.Ok() ? made.Error() : locked.Error();
        PQfinish(conn);
        return engine::Status::Failure("cannot prepare the PostgreSQL database: " + why);
    }
    PQfinish(conn);
    std::unique_ptr<PostgresServiceDatabase> db(new PostgresServiceDatabase(location, connections));
    engine::Result<PGconn*> first = db->Connect();
    if (!first) return first.AsStatus();
    // No lock is needed, as no other thread can see db yet. open_ counts idle and leased
    // connections alike, hence 1.
    db->idle_.push_back(*first);
    db->open_ = 1;
    return db;
}

engine::Result<PGconn*> PostgresServiceDatabase::Connect() const {
    PGconn* conn = PQconnectdb(location_.c_str());
    if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
        const std::string why = Trimmed(conn != nullptr ? PQerrorMessage(conn) : "out of memory");
        PQfinish(conn);
        return engine::Status::Failure("cannot connect to the PostgreSQL database: " + why);
    }
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    // Prepared statements belong to one session, so each new connection needs the full list, and
    // one that cannot prepare it all is closed.
    for (const Prepared& p : Statements()) {
        Result r(PQprepare(conn, p.name, p.sql.c_str(), p.params, nullptr));
        // Preparing takes the tables' locks; one caught up in another's schema change tries
        // again.
        for (int attempt = 0; !r.Ok() && r.State() == "40P01" && attempt < 2; ++attempt)
            r.Reset(PQprepare(conn, p.name, p.sql.c_str(), p.params, nullptr));
        if (!r.Ok()) {
            const std::string why = std::string("cannot prepare ") + p.name + ": " + r.Error();
            PQfinish(conn);
            return engine::Status::Failure(why);
        }
    }
    return conn;
}

// Hands out an idle connection, opens one while below capacity_, or waits. The loop looks again
// after each wake-up, since another thread may have taken what was freed. Null means that
// connecting failed.
PGconn* PostgresServiceDatabase::Acquire() {
    std::unique_lock lock(mutex_);
    while (true) {
        if (!idle_.empty()) {
            PGconn* c = idle_.back();
            idle_.pop_back();
            return c;
        }
        if (open_ < capacity_) {
            // The slot is claimed before the lock is dropped for the slow connect. With capacity 8
            // and 7 open, a second caller arriving meanwhile sees 8 and waits instead of opening a
            // ninth.
            ++open_;
            lock.unlock();
            engine::Result<PGconn*> c = Connect();
            if (c) return *c;
            Remember(c.Error());
            lock.lock();
            --open_;
            freed_.notify_one();
            return nullptr;
        }
        freed_.wait(lock);
    }
}

void PostgresServiceDatabase::Release(PGconn* conn, bool healthy) {
    {
        std::lock_guard lock(mutex_);
        if (healthy) {
            idle_.push_back(conn);
        } else {
            --open_;
        }
    }
    // A broken connection is dropped; the next operation makes a fresh one.
    if (!healthy) PQfinish(conn);
    // One waiter is woken in both cases: it can find either an idle connection or room to open
    // one.
    freed_.notify_one();
}

// There is one text for the whole object: a later failure, on whichever thread, replaces it, and
// success does not clear it.
void PostgresServiceDatabase::Remember(const std::string& error) {
    std::lock_guard lock(errorMutex_);
    lastError_ = error;
}

std::string PostgresServiceDatabase::LastError() const {
    std::lock_guard lock(errorMutex_);
    return lastError_;
}

bool PostgresServiceDatabase::EnsurePartition(PGconn* conn, const std::string& day) {
    std::string next, parsedDay;
    if (!DayAndNext(day, parsedDay, next)) {
        Remember("not a day: " + day);
        return false;
    }
    {
        // A hit spares the round trip and the table lock. The mutex is released before the SQL
        // runs, so two threads may both go on to create the same day; IF NOT EXISTS makes the
        // second a no-op.
        std::lock_guard lock(mutex_);
        if (partitions_.count(parsedDay) != 0) return true;
    }
    // The names come from a checked calendar day, never from a request. The new partition's
    // foreign key locks batches after events; taking batches first keeps the order every
    // batch insert takes them in, so a writer waits here instead of deadlocking.
    std::string name = "events_" + parsedDay;
    for (char& c : name)
        if (c == '-') c = '_';
    // For 2024-03-31 this makes events_2024_03_31, covering that day up to but not including
    // 2024-04-01. The advisory lock has the key used in Open, so making partitions and making the
    // schema take turns; being transaction-level, it goes with the COMMIT.
    const std::string sql =
        "BEGIN; SELECT pg_advisory_xact_lock(" + std::to_string(kSchemaLock) +
        "); LOCK TABLE batches IN SHARE ROW EXCLUSIVE MODE; CREATE TABLE IF NOT EXISTS " + name +
        " PARTITION OF events FOR VALUES FROM ('" + parsedDay + "') TO ('" + next + "'); COMMIT;";
    Result r(PQexec(conn, sql.c_str()));
    if (!r.Ok()) {
        Remember("cannot make the partition " + name + ": " + r.Error());
        // The error leaves the explicit transaction open and aborted. Without the rollback the
        // connection, still healthy by PQstatus, would return to the pool refusing further
        // statements.
        Result(PQexec(conn, "ROLLBACK"));
        return false;
    }
    std::lock_guard lock(mutex_);
    partitions_.insert(parsedDay);
    return true;
}

ServiceDatabase::Outcome PostgresServiceDatabase::AddUser(const User& user) {
    Lease l(*this);
    if (l.Conn() == nullptr) return Outcome::Failed;
    Result r =
        l.Run("add_user", {user.guid, user.email, user.passwordRecord, user.firstName,
                           user.lastName, user.status, std::to_string(user.percentFillProfile)});
    if (r.Ok()) return Outcome::Done;
    Remember(r.Error());
    // 23505 is a unique violation: the guid is taken, or the email is, whatever its letter case.
    return r.State() == "23505" ? Outcome::AlreadyThere : Outcome::Failed;
}

ServiceDatabase::Outcome PostgresServiceDatabase::SetUserStatus(const std::string& email,
                                                                const std::string& status) {
    Lease l(*this);
    if (l.Conn() == nullptr) return Outcome::Failed;
    Result r = l.Run("set_status", {status, email});
    if (!r.Ok()) {
        Remember(r.Error());
        return Outcome::Failed;
    }
    // PostgreSQL counts matched rows, so setting the status a user already has is still Done.
    return r.Changed() > 0 ? Outcome::Done : Outcome::NotFound;
}

// The statement must take one parameter and select the seven user columns in their fixed order.
// `out` is written only when a row was found.
ServiceDatabase::Outcome PostgresServiceDatabase::FindUser(const char* statement,
                                                           const std::string& key, User& out) {
    Lease l(*this);
    if (l.Conn() == nullptr) return Outcome::Failed;
    Result r = l.Run(statement, {key});
    if (!r.Ok()) {
        Remember(r.Error());
        return Outcome::Failed;
    }
    if (r.Rows() == 0) return Outcome::NotFound;
    out.guid = r.Text(0, 0);
    out.email = r.Text(0, 1);
    out.passwordRecord = r.Text(0, 2);
    out.firstName = r.Text(0, 3);
    out.lastName = r.Text(0, 4);
    out.status = r.Text(0, 5);
    out.percentFillProfile = static_cast<int>(r.Int(0, 6));
    return Outcome::Done;
}

ServiceDatabase::Outcome PostgresServiceDatabase::FindUserByEmail(const std::string& email,
                                                                  User& out) {
    return FindUser("user_by_email", email, out);
}

ServiceDatabase::Outcome PostgresServiceDatabase::FindUserByGuid(const std::string& guid,
                                                                 User& out) {
    return FindUser("user_by_guid", guid, out);
}

ServiceDatabase::Outcome PostgresServiceDatabase::MarkSignedIn(const std::string& clientId,
                                                               const std::string& deviceToken,
                                                               const std::string& userGuid,
                                                               const std::string& at) {
    Lease l(*this);
    if (l.Conn() == nullptr) return Outcome::Failed;
    // An upsert: a client signing in again replaces its token, user and time. A userGuid absent
    // from users breaks the foreign key and ends as Failed.
    Result r = l.Run("mark_signed_in", {clientId, deviceToken, userGuid, at});
    if (r.Ok()) return Outcome::Done;
    Remember(r.Error());
    return Outcome::Failed;
}

ServiceDatabase::Outcome PostgresServiceDatabase::SignedInUser(const std::string& clientId,
                                                               User& out) {
    // A client with no row in devices makes the subquery NULL, which equals no guid, so the answer
    // is NotFound.
    return FindUser("signed_in_user", clientId, out);
}

ServiceDatabase::Outcome PostgresServiceDatabase::StoreBatch(
    const std::string& sha256, const std::string& receivedAt,
    const std::vector<EventRecord>& records) {
    std::string day, next;
    if (!DayAndNext(receivedAt, day, next)) {
        Remember("not a time of arrival: " + receivedAt);
        return Outcome::Failed;
    }
    // Every record as one array, type first and the escaped texts' flags last: a parameter,
    // never SQL text.
    nlohmann::json rows = nlohmann::json::array();
    // The array is built before a connection is leased, so encoding a large batch does not tie one
    // up. The statement inserts in array order, so ids follow the order of the records.
    for (const EventRecord& r : records) {
        nlohmann::json row = nlohmann::json::array({r.eventType});
        std::int64_t escaped = 0;
        for (size_t i = 0; i < r.texts.size(); ++i) {
            const auto& t = r.texts[i];
            if (!t) {
                row.push_back(nullptr);
            } else if (PostgresText::NeedsEscape(*t)) {
                row.push_back(PostgresText::Escape(*t));
                // Bit i marks texts[i]: if texts 2 and 4 hold a NUL, escaped is 4 + 16 = 20.
                // Eighteen texts use bits 0 to 17, which fit the INTEGER column.
                escaped |= std::int64_t{1} << i;
            } else {
                row.push_back(*t);
            }
        }
        row.push_back(escaped);
        rows.push_back(std::move(row));
    }
    // The order matches $1 to $5 of store_batch. The replace handler writes U+FFFD for bytes that
    // are not valid UTF-8, where the default handler would throw.
    const std::vector<std::string> values = {
        sha256, receivedAt, std::to_string(records.size()), day,
        rows.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
    Lease l(*this);
    if (l.Conn() == nullptr) return Outcome::Failed;
    if (!EnsurePartition(l.Conn(), receivedAt)) return Outcome::Failed;
    for (int attempt = 0;; ++attempt) {
        Result r = l.Run("store_batch", values);
        // The one row holds the count of batches and of events inserted. A known digest gives (0,
        // 0) and AlreadyThere; a new batch without records gives (1, 0) and is still Done, which
        // is why the first column decides.
        if (r.Ok() && r.Rows() == 1)
            return r.Int(0, 0) == 0 ? Outcome::AlreadyThere : Outcome::Done;
        Remember(r.Error());
        // A deadlock or serialization failure rolled the statement back whole: once more.
        if (attempt < 2 && (r.State() == "40P01" || r.State() == "40001")) continue;
        // "no partition for the row": someone removed the day's partition since it was made.
        if (attempt == 0 && r.State() == "23514") {
            {
                std::lock_guard lock(mutex_);
                // While the day stays in the set, EnsurePartition would return at once without
                // making the partition again.
                partitions_.erase(day);
            }
            if (EnsurePartition(l.Conn(), receivedAt)) continue;
        }
        return Outcome::Failed;
    }
}

ServiceDatabase::Outcome PostgresServiceDatabase::Events(std::vector<StoredEvent>& out) {
    Lease l(*this);
    if (l.Conn() == nullptr) return Outcome::Failed;
    Result r = l.Run("events", {});
    if (!r.Ok()) {
        Remember(r.Error());
        return Outcome::Failed;
    }
    for (int row = 0; row < r.Rows(); ++row) {
        StoredEvent e;
        e.id = r.Int(row, 0);
        e.batchSha256 = r.Text(row, 1);
        e.receivedAt = r.Text(row, 2);
        e.record.eventType = static_cast<std::int32_t>(r.Int(row, 3));
        // Columns 0 to 3 come first, the eighteen texts follow at 4 to 21, and the flags stand at
        // 22.
        const std::int64_t escaped = r.Int(row, static_cast<int>(4 + e.record.texts.size()));
        for (size_t i = 0; i < e.record.texts.size(); ++i) {
            auto& text = e.record.texts[i];
            text = r.OptionalText(row, static_cast<int>(4 + i));
            // With flags of 20, 20 >> 2 & 1 is 1, so text 2 is unescaped; text 3 gives 0 and is
            // taken as stored, backslashes included.
            if (text && (escaped >> i & 1) != 0) text = PostgresText::Unescape(*text);
        }
        out.push_back(std::move(e));
    }
    return Outcome::Done;
}

ServiceDatabase::Outcome PostgresServiceDatabase::RememberSignIn(const std::string& clientId,
                                                                 const std::string& signature,
                                                                 std::int64_t expiresAt,
                                                                 std::int64_t now) {
    Lease l(*this);
    if (l.Conn() == nullptr) return Outcome::Failed;
    // Expired rows go first, so that one of them cannot count as a repeat. With now = 100, a row
    // expiring at 99 is deleted and one expiring at 100 is kept.
    Result forget = l.Run("forget_signins", {std::to_string(now)});
    if (!forget.Ok()) {
        Remember(forget.Error());
        return Outcome::Failed;
    }
    Result r = l.Run("remember_signin", {clientId, signature, std::to_string(expiresAt)});
    if (!r.Ok()) {
        Remember(r.Error());
        return Outcome::Failed;
    }
    // The primary key decides: when two calls bring the same client and signature, even from
    // separate processes, one inserts and the other changes no row.
    return r.Changed() > 0 ? Outcome::Done : Outcome::AlreadyThere;
}

bool PostgresServiceDatabase::Reachable() {
    Lease l(*this);
    if (l.Conn() == nullptr) return false;
    // A real round trip is needed, since PQstatus alone does not notice a server that has gone
    // away.
    Result r = l.Run("ping", {});
    if (r.Ok()) return true;
    Remember(r.Error());
    return false;
}

engine::Status PostgresServiceDatabase::Check() {
    if (Reachable()) return engine::Status::Success();
    return engine::Status::Failure(LastError());
}

}  // namespace devservice
