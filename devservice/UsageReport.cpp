/*
 * Computes the dashboard's figures in SQL, for SQLite and PostgreSQL alike. Prepare creates the
 * tables and indexes and must succeed before the queries run. Session figures come from
 * session_summary, which Fold brings up to date in SQLite and a trigger maintains in PostgreSQL;
 * the other figures read their tables directly. Queries are written in SQLite's dialect and pass
 * through WithTypes and Dialect where needed. The connection's lock guards both the statements and
 * lastError_, and a failed query leaves its reason there.
 */
#include "devservice/UsageReport.h"

#include <algorithm>

#include "devservice/PostgresText.h"
#include "wire/EventType.h"

namespace devservice {

namespace {

using wire::EventType;

// The event's time as the class comment defines it; the partial index below is on this
// expression, so every query spells it the same way.
#define WASP_EVENT_TIME "min(coalesce(created_at, received_at), received_at)"
#define WASP_NEW_EVENT_TIME "min(coalesce(NEW.created_at, NEW.received_at), NEW.received_at)"

// One row per session, so that a month of sessions is one range scan instead of a join over
// every event. In SQLite the dashboard folds the events stored since its last look into it (a
// trigger there cost the service more than half its upload rate); PostgreSQL keeps it by trigger.
constexpr const char* kSummary = R"sql(
CREATE TABLE IF NOT EXISTS dashboard_state (
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS session_summary (
  session_guid TEXT PRIMARY KEY,
  started_at TEXT,
  rode INTEGER NOT NULL DEFAULT 0,
  finished INTEGER NOT NULL DEFAULT 0,
  gamepad TEXT,
  length_seconds INTEGER
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS session_summary_by_start
  ON session_summary(started_at, rode, finished, gamepad, length_seconds);
CREATE INDEX IF NOT EXISTS events_registration_by_time
  ON events()sql" WASP_EVENT_TIME R"sql(, param1, param3) WHERE event_type = $REG$;
CREATE INDEX IF NOT EXISTS events_by_type ON events(event_type);
CREATE INDEX IF NOT EXISTS events_by_session ON events(session_guid);
)sql";

// A length is whole seconds as decimal digits; anything else counts nowhere.
#define WASP_LENGTH(p)                                                                    \
    "(CASE WHEN length(" p ") BETWEEN 1 AND 9 AND " p " NOT GLOB '*[^0-9]*' THEN CAST(" p \
    " AS INTEGER) END)"

// The session events with ids in (?1, ?2] merged into the summary. SQLite hands out ids in
// commit order (one writer at a time), so nothing below the mark can arrive later.
constexpr const char* kFold =
    "INSERT INTO session_summary (session_guid, started_at, rode, finished, gamepad, "
    "length_seconds) SELECT session_guid, "
    "min(CASE WHEN event_type = $START$ THEN " WASP_EVENT_TIME " END), "
    "max(event_type = $RIDE$), max(event_type = $DONE$), "
    "max(CASE WHEN event_type = $PAD$ AND param1 IN ('Yes', 'No') THEN param1 END), "
    "max(CASE WHEN event_type = $END$ THEN " WASP_LENGTH("param3") " END) "
    "FROM events WHERE id > ?1 AND id <= ?2 AND session_guid IS NOT NULL AND event_type IN "
    "($START$, $END$, $PAD$, $RIDE$, $DONE$) GROUP BY session_guid "
    "ON CONFLICT (session_guid) DO UPDATE SET "
    "started_at = CASE WHEN started_at IS NULL THEN excluded.started_at "
    "WHEN excluded.started_at IS NULL THEN started_at "
    "ELSE min(started_at, excluded.started_at) END, "
    "rode = max(rode, excluded.rode), finished = max(finished, excluded.finished), "
    "gamepad = coalesce(excluded.gamepad, gamepad), "
    "length_seconds = coalesce(excluded.length_seconds, length_seconds)";

// Events folded per write transaction, so the service's uploads wait a moment at most.
constexpr std::int64_t kFoldChunk = 50'000;

// The same summary in PostgreSQL, where the trigger is a function and booleans are no numbers.
#define WASP_PG_EVENT_TIME "least(coalesce(created_at, received_at), received_at)"
// The same rule for the row being inserted: created 12:05 but received 12:00 gives 12:00, and a
// missing created_at gives the receipt time.
#define WASP_PG_NEW_EVENT_TIME "least(coalesce(NEW.created_at, NEW.received_at), NEW.received_at)"
// Nine digits at most keep the cast in range: 999999999 fits a 32-bit INTEGER. An empty text, '-5'
// or '12.5' gives NULL.
#define WASP_PG_LENGTH(p) "(CASE WHEN " p " ~ '^[0-9]{1,9}$' THEN CAST(" p " AS INTEGER) END)"

// There is no dashboard_state here, since the trigger updates the summary with each insert and no
// mark has to be remembered.
constexpr const char* kPgSummary = R"sql(
CREATE TABLE IF NOT EXISTS session_summary (
  session_guid TEXT PRIMARY KEY,
  started_at TEXT,
  rode INTEGER NOT NULL DEFAULT 0,
  finished INTEGER NOT NULL DEFAULT 0,
  gamepad TEXT,
  length_seconds INTEGER
);
CREATE INDEX IF NOT EXISTS session_summary_by_start
  ON session_summary(started_at, rode, finished, gamepad, length_seconds);
CREATE INDEX IF NOT EXISTS events_registration_by_time
  ON events ((least(coalesce(created_at, received_at), received_at)), param1, param3)
  WHERE event_type = $REG$;
CREATE INDEX IF NOT EXISTS events_by_type ON events(event_type);
CREATE INDEX IF NOT EXISTS events_by_session ON events(session_guid);
)sql";

// Makes sure the session has a row, then changes just the column its event type concerns, so
// events may arrive in any order. An unreadable length keeps the earlier one. CREATE TRIGGER fails
// if the trigger exists, which is why Prepare looks for it first. The function returns NULL
// because the result of an AFTER row trigger is ignored.
constexpr const char* kPgTrigger =
    "CREATE OR REPLACE FUNCTION wasp_session_summary() RETURNS trigger LANGUAGE plpgsql AS $f$ "
    "BEGIN "
    "IF NEW.session_guid IS NULL OR NEW.event_type NOT IN ($START$, $END$, $PAD$, $RIDE$, "
    "$DONE$) THEN RETURN NULL; END IF; "
    "INSERT INTO session_summary (session_guid) VALUES (NEW.session_guid) "
    "ON CONFLICT (session_guid) DO NOTHING; "
    "UPDATE session_summary SET "
    "started_at = CASE WHEN NEW.event_type = $START$ THEN least(coalesce(started_at, "
    WASP_PG_NEW_EVENT_TIME "), " WASP_PG_NEW_EVENT_TIME ") ELSE started_at END, "
    "rode = CASE WHEN NEW.event_type = $RIDE$ THEN 1 ELSE rode END, "
    "finished = CASE WHEN NEW.event_type = $DONE$ THEN 1 ELSE finished END, "
    "gamepad = CASE WHEN NEW.event_type = $PAD$ AND NEW.param1 IN ('Yes', 'No') THEN "
    "NEW.param1 ELSE gamepad END, "
    "length_seconds = CASE WHEN NEW.event_type = $END$ THEN coalesce("
    WASP_PG_LENGTH("NEW.param3") ", length_seconds) ELSE length_seconds END "
    "WHERE session_guid = NEW.session_guid; "
    "RETURN NULL; END $f$; "
    "CREATE TRIGGER events_session_summary AFTER INSERT ON events FOR EACH ROW "
    "EXECUTE FUNCTION wasp_session_summary();";

// Folds the events stored before the trigger into one row per session. The CASE forms give 1 or 0
// because PostgreSQL has no max over booleans. Between 'No' and 'Yes' in one session, max picks
// 'Yes'.
constexpr const char* kPgBackfill =
    "INSERT INTO session_summary (session_guid, started_at, rode, finished, gamepad, "
    "length_seconds) SELECT session_guid, "
    "min(CASE WHEN event_type = $START$ THEN " WASP_PG_EVENT_TIME " END), "
    "max(CASE WHEN event_type = $RIDE$ THEN 1 ELSE 0 END), "
    "max(CASE WHEN event_type = $DONE$ THEN 1 ELSE 0 END), "
    "max(CASE WHEN event_type = $PAD$ AND param1 IN ('Yes', 'No') THEN param1 END), "
    "max(CASE WHEN event_type = $END$ THEN " WASP_PG_LENGTH("param3") " END) "
    "FROM events WHERE session_guid IS NOT NULL AND event_type IN ($START$, $END$, $PAD$, "
    "$RIDE$, $DONE$) GROUP BY session_guid ON CONFLICT (session_guid) DO NOTHING";

// A finish counts only with a start in the same session, so the three numbers never grow from left
// to right. A session without a SessionStart has a NULL started_at and fails both comparisons.
constexpr const char* kFunnel =
    "SELECT count(*), count(CASE WHEN rode = 1 THEN 1 END), count(CASE WHEN rode = 1 AND "
    "finished = 1 THEN 1 END) FROM session_summary WHERE started_at >= ?1 AND started_at < ?2";

// The bucket numbers are positions in LengthBuckets(), so the limits must change in both places. A
// length of 45 fails the first test and passes the second, giving 1; exactly 600 falls through to
// 5. Buckets without sessions return no row.
constexpr const char* kLengths =
    "SELECT CASE WHEN length_seconds < 30 THEN 0 WHEN length_seconds < 60 THEN 1 "
    "WHEN length_seconds < 120 THEN 2 WHEN length_seconds < 300 THEN 3 "
    "WHEN length_seconds < 600 THEN 4 ELSE 5 END AS bucket, count(*) FROM session_summary "
    "WHERE started_at >= ?1 AND started_at < ?2 AND length_seconds IS NOT NULL GROUP BY bucket";

// Sessions that gave no usable answer have NULL here and are left out of the share.
constexpr const char* kGamepad =
    "SELECT gamepad, count(*) FROM session_summary WHERE started_at >= ?1 AND started_at < ?2 "
    "AND gamepad IS NOT NULL GROUP BY gamepad";

// Named, since the planner would take the type index and read every registration event.
constexpr const char* kRegistration =
    "SELECT coalesce(param1, '?') || ': ' || coalesce(param3, '?') AS step, count(*) FROM "
    "events INDEXED BY events_registration_by_time WHERE event_type = $REG$ AND " WASP_EVENT_TIME
    " >= ?1 AND " WASP_EVENT_TIME " < ?2 GROUP BY step ORDER BY count(*) DESC, step LIMIT 50";

// The end is exclusive: a start equal to ?2 is not counted in this range.
constexpr const char* kSessionsOnDay =
    "SELECT count(*) FROM session_summary WHERE started_at >= ?1 AND started_at < ?2";

// Downloads with found other than 1 are not counted. The name breaks ties, so equal counts keep a
// stable order and a stable cut at 50.
constexpr const char* kLanguages =
    "SELECT language, count(*) FROM translation_downloads WHERE found = 1 AND at >= ?1 AND "
    "at < ?2 GROUP BY language ORDER BY count(*) DESC, language LIMIT 50";

// Outcomes that did not occur return no row; SignIns puts the zeros in.
constexpr const char* kSignIns =
    "SELECT outcome, count(*) FROM signins WHERE at >= ?1 AND at < ?2 GROUP BY outcome "
    "ORDER BY outcome";

// The SQL with the event types written in as numbers: a partial index is only used where the
// query names the same literal.
std::string WithTypes(const std::string& sql) {
    // Each token ends in its own dollar sign, so no token can match inside a longer one.
    static const std::pair<const char*, wire::EventType> kNames[] = {
        {"$START$", wire::EventType::SessionStart}, {"$END$", wire::EventType::SessionEnd},
        {"$PAD$", wire::EventType::Gamepad},        {"$RIDE$", wire::EventType::AttractionStart},
        {"$DONE$", wire::EventType::AttractionEnd}, {"$REG$", wire::EventType::Registration}};
    std::string out = sql;
    for (const auto& [token, type] : kNames) {
        const std::string value = std::to_string(static_cast<int>(type));
        // Searching on from the same place is enough, since the digits written there contain no
        // token.
        for (size_t at = out.find(token); at != std::string::npos; at = out.find(token, at))
            out.replace(at, std::string(token).size(), value);
    }
    return out;
}

// A query of the SQLite text as the store at hand reads it.
std::string Dialect(const SqlConnection& db, std::string sql) {
    // The queries are written for SQLite, so they need no change there.
    if (!db.Postgres()) return sql;
    auto replace = [&sql](const std::string& from, const std::string& to) {
        for (size_t at = sql.find(from); at != std::string::npos; at = sql.find(from, at)) {
            sql.replace(at, from.size(), to);
            // Stepping past the inserted text keeps a replacement that contains the searched text
            // from being matched again.
            at += to.size();
        }
    };
    // PostgreSQL's min is an aggregate only; the smaller of two values is least. Matching on the
    // coalesce as well leaves a plain min(...) aggregate alone.
    replace("min(coalesce(", "least(coalesce(");
    // PostgreSQL has no INDEXED BY clause and would reject the query.
    replace("INDEXED BY events_registration_by_time ", "");
    return sql;
}

}  // namespace

// Entries stand in the order of the bucket numbers kLengths returns, and SessionLengths uses the
// number as an index into them.
const std::vector<std::pair<std::int64_t, std::string>>& UsageReport::LengthBuckets() {
    static const std::vector<std::pair<std::int64_t, std::string>> buckets = {
        {0, "under 30 s"}, {30, "30-59 s"},   {60, "1-2 min"},
        {120, "2-5 min"},  {300, "5-10 min"}, {600, "10 min or more"}};
    return buckets;
}

// Can run at every start: tables and indexes are made only if absent, and existing summary data is
// kept. The lock is held to the end because Fold relies on its caller for it.
engine::Status UsageReport::Prepare() {
    auto lock = db_.Lock();
    auto fail = [&](const char* what) {
        // The error text is taken before the ROLLBACK, which would replace it with its own result.
        const std::string why =
            std::string("cannot prepare the dashboard's ") + what + ": " + db_.ErrorText();
        // Also runs when BEGIN itself failed; its result is ignored, as the first error is the one
        // reported.
        db_.Exec("ROLLBACK");
        return engine::Status::Failure(why);
    };
    const bool pg = db_.Postgres();
    if (pg) {
        // The trigger and the sessions stored before it appear together, so no event is
        // missed or counted twice by a service process writing meanwhile.
        if (!db_.Exec("BEGIN; LOCK TABLE events IN SHARE ROW EXCLUSIVE MODE"))
            return fail("tables");
        if (!db_.Exec(WithTypes(kPgSummary))) return fail("tables");
        auto exists = db_.Prepare(
            "SELECT 1 FROM pg_trigger WHERE tgname = 'events_session_summary' AND "
            "tgrelid = 'events'::regclass");
        // Done means the trigger is absent; Error must not be taken for that, or the setup would
        // go on after a failed look-up.
        const SqlStatement::Step found = exists->Next();
        if (found == SqlStatement::Step::Error) return fail("tables");
        // With the trigger in place the summary is already being kept, so a restart skips the scan
        // over all events.
        if (found != SqlStatement::Step::Row) {
            if (!db_.Exec(WithTypes(kPgBackfill))) return fail("session summary");
            if (!db_.Exec(WithTypes(kPgTrigger))) return fail("session trigger");
        }
        if (!db_.Exec("COMMIT")) return fail("tables");
        return engine::Status::Success();
    }
    // IMMEDIATE takes the write lock at once, so no other writer can add events between the
    // trigger check and the setting of the mark.
    if (!db_.Exec("BEGIN IMMEDIATE")) return fail("tables");
    if (!db_.Exec(WithTypes(kSummary))) return fail("tables");
    // A database an earlier version kept by trigger is complete up to now.
    auto trigger = db_.Prepare(
        "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = 'events_session_summary'");
    const SqlStatement::Step found = trigger->Next();
    if (found == SqlStatement::Step::Error) return fail("tables");
    const bool kept = found == SqlStatement::Step::Row;
    if (kept && !db_.Exec("DROP TRIGGER events_session_summary")) return fail("tables");
    // If the trigger existed and the newest event id is 1200, the mark becomes 1200 and Fold
    // starts after it. Otherwise a new database starts at 0, and IGNORE keeps the mark of one
    // already in use, so its events are not folded again from the beginning.
    if (!db_.Exec(kept ? "INSERT OR REPLACE INTO dashboard_state VALUES ('summary_through', "
                         "(SELECT coalesce(max(id), 0) FROM events))"
                       : "INSERT OR IGNORE INTO dashboard_state VALUES ('summary_through', 0)"))
        return fail("tables");
    // Must come before Fold, which opens its own transactions; SQLite does not nest BEGIN.
    if (!db_.Exec("COMMIT")) return fail("tables");
    // The events stored so far, so the first page need not wait for them.
    if (!Fold())
        return engine::Status::Failure("cannot prepare the dashboard's session summary: " +
                                       lastError_);
    return engine::Status::Success();
}

// Works in slices, each merged and marked in one transaction, so an interruption leaves the
// summary and its mark in step. With the mark at 0 and newest id 120000, the slices are (0,
// 50000], (50000, 100000] and (100000, 120000]; a fourth pass finds nothing left and returns true.
// On failure the slices already committed stay, and the next call continues from there.
bool UsageReport::Fold() {
    // The insert trigger has already done this work.
    if (db_.Postgres()) return true;
    static const std::string fold = WithTypes(kFold);
    for (;;) {
        if (!db_.Exec("BEGIN IMMEDIATE")) break;
        // Both numbers are read inside the write transaction, so they still hold when the slice is
        // merged. The mark's row must exist, which Prepare sees to; an empty events table gives 0
        // as newest id.
        auto mark = db_.Prepare(
            "SELECT (SELECT value FROM dashboard_state WHERE name = 'summary_through'), "
            "(SELECT coalesce(max(id), 0) FROM events)");
        if (mark->Next() != SqlStatement::Step::Row) break;
        const std::int64_t from = mark->Int(0);
        const std::int64_t to = std::min(mark->Int(1), from + kFoldChunk);
        // Nothing new: the transaction still has to be closed before the lock goes back to other
        // users of the connection.
        if (to <= from) {
            if (db_.Exec("COMMIT")) return true;
            break;
        }
        auto merge = db_.Prepare(fold);
        auto moved =
            db_.Prepare("UPDATE dashboard_state SET value = ?1 WHERE name = 'summary_through'");
        // The chain stops at the first failure, and the ROLLBACK below then undoes the merge
        // together with the mark. Each statement must reach Done before the COMMIT.
        if (!merge->Bind(1, from) || !merge->Bind(2, to) ||
            merge->Next() != SqlStatement::Step::Done || !moved->Bind(1, to) ||
            moved->Next() != SqlStatement::Step::Done || !db_.Exec("COMMIT"))
            break;
    }
    // Read before the ROLLBACK overwrites it.
    lastError_ = db_.ErrorText();
    db_.Exec("ROLLBACK");
    return false;
}

// Takes the lock because a query on another thread may be writing the text. Code here that already
// holds the lock reads lastError_ directly.
std::string UsageReport::LastError() const {
    auto lock = db_.Lock();
    return lastError_;
}

// Callers pass the outcome of their binding as `bound`, so a failed bind and a failed step end in
// the same error path. `row` reads the columns from the statement itself, which stands on the
// current row while it runs.
template <class RowFn>
bool UsageReport::EachRow(SqlStatement& s, bool bound, RowFn&& row) {
    // Starting from Error makes an unbound statement skip the loop and report failure.
    SqlStatement::Step rc = bound ? SqlStatement::Step::Row : SqlStatement::Step::Error;
    while (bound && (rc = s.Next()) == SqlStatement::Step::Row) row();
    // Done alone is success; a Constraint result counts as a failure too.
    if (rc == SqlStatement::Step::Done) return true;
    lastError_ = db_.ErrorText();
    return false;
}

// Expects SQL giving a label in column 0 and a number in column 1, with the period's start and end
// as ?1 and ?2. It does not call Fold, so a query on session_summary needs that done beforehand.
// No rows gives an empty list, not nullopt.
std::optional<std::vector<UsageReport::Count>> UsageReport::Counts(const std::string& sql,
                                                                   const DashboardPeriod& period) {
    auto lock = db_.Lock();
    auto s = db_.Prepare(Dialect(db_, sql));
    const bool ok = s->Ok() && s->Bind(1, period.Start()) && s->Bind(2, period.End());
    std::vector<Count> out;
    if (!EachRow(*s, ok, [&] { out.push_back({s->Text(0), s->Int(1)}); })) return std::nullopt;
    return out;
}

// Runs one statement once per day instead of grouping, so each day is counted between its own UTC
// limits and a day without sessions still appears with 0.
std::optional<std::vector<UsageReport::Count>> UsageReport::SessionsPerDay(
    const DashboardPeriod& period) {
    auto lock = db_.Lock();
    if (!Fold()) return std::nullopt;
    auto s = db_.Prepare(Dialect(db_, kSessionsOnDay));
    std::vector<Count> out;
    for (const auto& day : period.Days()) {
        // A statement that has been stepped must be reset before SQLite accepts new bindings.
        s->Reset();
        if (!s->Bind(1, day.utcStart) || !s->Bind(2, day.utcEnd) ||
            s->Next() != SqlStatement::Step::Row) {
            lastError_ = db_.ErrorText();
            return std::nullopt;
        }
        out.push_back({day.label, s->Int(0)});
    }
    return out;
}

// An aggregate without GROUP BY returns one row even for an empty period, so anything but Row is
// an error and no sessions gives three zeros.
std::optional<UsageReport::Funnel> UsageReport::RideFunnel(const DashboardPeriod& period) {
    auto lock = db_.Lock();
    if (!Fold()) return std::nullopt;
    auto s = db_.Prepare(Dialect(db_, kFunnel));
    if (!s->Bind(1, period.Start()) || !s->Bind(2, period.End()) ||
        s->Next() != SqlStatement::Step::Row) {
        lastError_ = db_.ErrorText();
        return std::nullopt;
    }
    return Funnel{s->Int(0), s->Int(1), s->Int(2)};
}

std::optional<std::vector<UsageReport::Count>> UsageReport::SessionLengths(
    const DashboardPeriod& period) {
    auto lock = db_.Lock();
    if (!Fold()) return std::nullopt;
    auto s = db_.Prepare(Dialect(db_, kLengths));
    std::vector<Count> out;
    // Each bucket starts at 0 because the query leaves out empty ones: rows (1, 7) and (5, 2) end
    // as 0, 7, 0, 0, 0, 2.
    for (const auto& [from, label] : LengthBuckets()) out.push_back({label, 0});
    const bool ok = s->Bind(1, period.Start()) && s->Bind(2, period.End());
    const bool read = EachRow(*s, ok, [&] {
        const std::int64_t bucket = s->Int(0);
        // The check keeps a bucket number without an entry in the list from writing outside it.
        if (bucket >= 0 && bucket < static_cast<std::int64_t>(out.size()))
            out[static_cast<size_t>(bucket)].value = s->Int(1);
    });
    if (!read) return std::nullopt;
    return out;
}

std::optional<std::vector<UsageReport::Count>> UsageReport::GamepadShare(
    const DashboardPeriod& period) {
    {
        // Held for the fold alone: the block ends before Counts, which takes the lock itself.
        // Events stored in between may be missing from this answer and are folded by a later call.
        auto lock = db_.Lock();
        if (!Fold()) return std::nullopt;
    }
    auto counts = Counts(kGamepad, period);
    if (!counts) return counts;
    std::vector<Count> out = {{"Yes", 0}, {"No", 0}};
    // The summary stores no answer but 'Yes' or 'No', so whatever is not "Yes" is "No".
    for (const Count& c : *counts) (c.label == "Yes" ? out[0] : out[1]).value = c.value;
    return out;
}

std::optional<std::vector<UsageReport::Count>> UsageReport::RegistrationSteps(
    const DashboardPeriod& period) {
    // Built once, since the event numbers do not change while the program runs. The query reads
    // events directly and so needs no Fold.
    static const std::string sql = WithTypes(kRegistration);
    return Counts(sql, period);
}

std::optional<std::vector<UsageReport::Count>> UsageReport::Languages(
    const DashboardPeriod& period) {
    // Downloads have their own table, so the session summary plays no part.
    return Counts(kLanguages, period);
}

std::optional<std::vector<UsageReport::Count>> UsageReport::SignIns(const DashboardPeriod& period) {
    auto counts = Counts(kSignIns, period);
    if (!counts) return counts;
    // Both entries are present in this order even when nothing happened; an outcome with another
    // name is not shown.
    std::vector<Count> out = {{"accepted", 0}, {"refused", 0}};
    for (const Count& c : *counts) {
        if (c.label == "accepted") out[0].value = c.value;
        if (c.label == "refused") out[1].value = c.value;
    }
    return out;
}

// The SQL grows by the filters that are set, while their values are bound and never written into
// the text. It reads the events table itself, so new events show without a Fold.
std::optional<std::vector<UsageReport::EventRow>> UsageReport::NewestEvents(
    const EventFilter& filter) {
    // Columns 0 to 3 are id, time, receipt time and type; 4 to 21 are the eighteen texts, and 22
    // is the mask of escaped ones. The reading loop depends on this order.
    std::string sql =
        "SELECT id, " WASP_EVENT_TIME
        ", received_at, event_type, device_token, session_guid, app_id, installation_guid, "
        "user_guid, adv_guid, google_cid, param1, param2, param3, param4, param5, param6, "
        "param7, param8, param9, param10, created_at";
    // PostgreSQL keeps a text holding NUL escaped (PostgresText); SQLite keeps it as it is.
    sql += db_.Postgres() ? ", escaped_texts" : ", 0";
    // The always true condition lets each filter below begin with AND, whichever are set.
    sql += " FROM events WHERE 1 = 1";
    if (filter.eventType) sql += " AND event_type = ?1";
    if (!filter.sessionGuid.empty()) sql += " AND session_guid = ?2";
    // Numbered parameters keep the limit at index 3 even when ?1 or ?2 is left out.
    sql += " ORDER BY id DESC LIMIT ?3";
    auto lock = db_.Lock();
    auto s = db_.Prepare(Dialect(db_, sql));
    bool ok = s->Ok() && s->Bind(3, std::int64_t{filter.limit});
    // Bound only when its condition is in the text, under the same test that added it.
    if (ok && filter.eventType) ok = s->Bind(1, std::int64_t{*filter.eventType});
    if (ok && !filter.sessionGuid.empty()) ok = s->Bind(2, filter.sessionGuid);
    std::vector<EventRow> out;
    const bool read = EachRow(*s, ok, [&] {
        EventRow row;
        row.id = s->Int(0);
        row.time = s->Text(1);
        row.receivedAt = s->Text(2);
        row.eventType = static_cast<std::int32_t>(s->Int(3));
        // Column 22 follows the last text; in SQLite it is the constant 0, so nothing is unescaped
        // there.
        const std::int64_t escaped = s->Int(4 + 18);
        for (int i = 0; i < 18; ++i) {
            row.texts.push_back(s->OptionalText(4 + i));
            // Bit i belongs to text i: a mask of 5 has bits 0 and 2 set, so device_token and
            // app_id are unescaped. A NULL text stays empty whatever its bit says.
            if (row.texts.back() && (escaped >> i & 1) != 0)
                row.texts.back() = PostgresText::Unescape(*row.texts.back());
        }
        out.push_back(std::move(row));
    });
    if (!read) return std::nullopt;
    return out;
}

}  // namespace devservice
