#include "devservice/UsageReport.h"

#include <sqlite3.h>

#include "devservice/SqliteStatement.h"
#include "events/EventType.h"

namespace devservice {

namespace {

// The event's time as the class comment defines it; the index below is on this expression,
// so every query spells it the same way.
#define WASP_EVENT_TIME "min(coalesce(created_at, received_at), received_at)"

constexpr const char* kIndexes =
    "CREATE INDEX IF NOT EXISTS events_by_type_time ON events(event_type, " WASP_EVENT_TIME
    ", session_guid);"
    "CREATE INDEX IF NOT EXISTS events_by_session ON events(session_guid, event_type);"
    "CREATE INDEX IF NOT EXISTS events_by_type ON events(event_type);";

// Sessions whose start lies in [?1, ?2).
#define WASP_STARTED_SESSIONS                                                    \
    "SELECT session_guid FROM events WHERE event_type = ?9 AND " WASP_EVENT_TIME \
    " >= ?1 AND " WASP_EVENT_TIME " < ?2"

constexpr const char* kFunnel =
    "SELECT (SELECT count(DISTINCT session_guid) FROM (" WASP_STARTED_SESSIONS
    ")), (SELECT count(DISTINCT session_guid) FROM events WHERE event_type = ?3 AND "
    "session_guid IN (" WASP_STARTED_SESSIONS
    ")), (SELECT count(DISTINCT e.session_guid) FROM events e WHERE e.event_type = ?4 AND "
    "e.session_guid IN (" WASP_STARTED_SESSIONS
    ") AND EXISTS (SELECT 1 FROM events a WHERE a.session_guid = e.session_guid AND "
    "a.event_type = ?3))";

constexpr const char* kLengths =
    "SELECT CASE WHEN s < 30 THEN 0 WHEN s < 60 THEN 1 WHEN s < 120 THEN 2 WHEN s < 300 THEN 3 "
    "WHEN s < 600 THEN 4 ELSE 5 END AS bucket, count(*) FROM (SELECT CAST(param3 AS INTEGER) AS "
    "s FROM events WHERE event_type = ?3 AND session_guid IN (" WASP_STARTED_SESSIONS
    ") AND length(param3) BETWEEN 1 AND 9 AND param3 NOT GLOB '*[^0-9]*') GROUP BY bucket";

constexpr const char* kGamepad =
    "SELECT param1, count(DISTINCT session_guid) FROM events WHERE event_type = ?3 AND "
    "param1 IN ('Yes', 'No') AND session_guid IN (" WASP_STARTED_SESSIONS
    ") GROUP BY param1 ORDER BY param1 DESC";

constexpr const char* kRegistration =
    "SELECT coalesce(param1, '?') || ': ' || coalesce(param3, '?') AS step, count(*) FROM "
    "events WHERE event_type = ?3 AND " WASP_EVENT_TIME " >= ?1 AND " WASP_EVENT_TIME
    " < ?2 GROUP BY step ORDER BY count(*) DESC, step LIMIT 50";

constexpr const char* kSessionsOnDay =
    "SELECT count(DISTINCT session_guid) FROM (" WASP_STARTED_SESSIONS ")";

constexpr const char* kLanguages =
    "SELECT language, count(*) FROM translation_downloads WHERE found = 1 AND at >= ?1 AND "
    "at < ?2 "
    "GROUP BY language ORDER BY count(*) DESC, language LIMIT 50";

constexpr const char* kSignIns =
    "SELECT outcome, count(*) FROM signins WHERE at >= ?1 AND at < ?2 GROUP BY outcome "
    "ORDER BY outcome";

std::int64_t TypeValue(events::EventType t) { return static_cast<std::int64_t>(t); }

// Binds the period and the session start type every query may name.
bool BindPeriod(SqliteStatement& s, const std::string& start, const std::string& end) {
    return s.Bind(1, start) && s.Bind(2, end) &&
           s.Bind(9, TypeValue(events::EventType::SessionStart));
}

}  // namespace

const std::vector<std::pair<std::int64_t, std::string>>& UsageReport::LengthBuckets() {
    static const std::vector<std::pair<std::int64_t, std::string>> buckets = {
        {0, "under 30 s"}, {30, "30-59 s"},   {60, "1-2 min"},
        {120, "2-5 min"},  {300, "5-10 min"}, {600, "10 min or more"}};
    return buckets;
}

bool UsageReport::Prepare(std::string& error) {
    auto lock = db_.Lock();
    if (db_.Exec(kIndexes)) return true;
    error = "cannot index the events for the dashboard: " + db_.ErrorText();
    return false;
}

std::string UsageReport::LastError() const {
    auto lock = db_.Lock();
    return lastError_;
}

std::optional<std::vector<UsageReport::Count>> UsageReport::Counts(
    const char* sql, const DashboardPeriod& period, std::optional<events::EventType> type) {
    auto lock = db_.Lock();
    SqliteStatement s(db_.Handle(), sql);
    bool ok = s.Ok() && s.Bind(1, period.Start()) && s.Bind(2, period.End());
    if (ok && type) ok = s.Bind(3, TypeValue(*type));
    if (ok && s.ParameterCount() >= 9) ok = s.Bind(9, TypeValue(events::EventType::SessionStart));
    std::vector<Count> out;
    int rc = ok ? SQLITE_ROW : SQLITE_ERROR;
    while (ok && (rc = s.Step()) == SQLITE_ROW) out.push_back({s.Text(0), s.Int(1)});
    if (rc != SQLITE_DONE) {
        lastError_ = db_.ErrorText();
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<UsageReport::Count>> UsageReport::SessionsPerDay(
    const DashboardPeriod& period) {
    auto lock = db_.Lock();
    SqliteStatement s(db_.Handle(), kSessionsOnDay);
    std::vector<Count> out;
    for (const auto& day : period.Days()) {
        s.Reset();
        if (!BindPeriod(s, day.utcStart, day.utcEnd) || s.Step() != SQLITE_ROW) {
            lastError_ = db_.ErrorText();
            return std::nullopt;
        }
        out.push_back({day.label, s.Int(0)});
    }
    return out;
}

std::optional<UsageReport::Funnel> UsageReport::RideFunnel(const DashboardPeriod& period) {
    auto lock = db_.Lock();
    SqliteStatement s(db_.Handle(), kFunnel);
    if (!BindPeriod(s, period.Start(), period.End()) ||
        !s.Bind(3, TypeValue(events::EventType::AttractionStart)) ||
        !s.Bind(4, TypeValue(events::EventType::AttractionEnd)) || s.Step() != SQLITE_ROW) {
        lastError_ = db_.ErrorText();
        return std::nullopt;
    }
    return Funnel{s.Int(0), s.Int(1), s.Int(2)};
}

std::optional<std::vector<UsageReport::Count>> UsageReport::SessionLengths(
    const DashboardPeriod& period) {
    auto lock = db_.Lock();
    SqliteStatement s(db_.Handle(), kLengths);
    std::vector<Count> out;
    for (const auto& [from, label] : LengthBuckets()) out.push_back({label, 0});
    bool ok = BindPeriod(s, period.Start(), period.End()) &&
              s.Bind(3, TypeValue(events::EventType::SessionEnd));
    int rc = ok ? SQLITE_ROW : SQLITE_ERROR;
    while (ok && (rc = s.Step()) == SQLITE_ROW) {
        const std::int64_t bucket = s.Int(0);
        if (bucket >= 0 && bucket < static_cast<std::int64_t>(out.size()))
            out[static_cast<size_t>(bucket)].value = s.Int(1);
    }
    if (rc != SQLITE_DONE) {
        lastError_ = db_.ErrorText();
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<UsageReport::Count>> UsageReport::GamepadShare(
    const DashboardPeriod& period) {
    auto counts = Counts(kGamepad, period, events::EventType::Gamepad);
    if (!counts) return counts;
    std::vector<Count> out = {{"Yes", 0}, {"No", 0}};
    for (const Count& c : *counts) (c.label == "Yes" ? out[0] : out[1]).value = c.value;
    return out;
}

std::optional<std::vector<UsageReport::Count>> UsageReport::RegistrationSteps(
    const DashboardPeriod& period) {
    return Counts(kRegistration, period, events::EventType::Registration);
}

std::optional<std::vector<UsageReport::Count>> UsageReport::Languages(
    const DashboardPeriod& period) {
    return Counts(kLanguages, period);
}

std::optional<std::vector<UsageReport::Count>> UsageReport::SignIns(const DashboardPeriod& period) {
    auto counts = Counts(kSignIns, period);
    if (!counts) return counts;
    std::vector<Count> out = {{"accepted", 0}, {"refused", 0}};
    for (const Count& c : *counts) {
        if (c.label == "accepted") out[0].value = c.value;
        if (c.label == "refused") out[1].value = c.value;
    }
    return out;
}

std::optional<std::vector<UsageReport::EventRow>> UsageReport::NewestEvents(
    const EventFilter& filter) {
    std::string sql =
        "SELECT id, " WASP_EVENT_TIME
        ", received_at, event_type, device_token, session_guid, app_id, installation_guid, "
        "user_guid, adv_guid, google_cid, param1, param2, param3, param4, param5, param6, "
        "param7, param8, param9, param10, created_at FROM events WHERE 1";
    if (filter.eventType) sql += " AND event_type = ?1";
    if (!filter.sessionGuid.empty()) sql += " AND session_guid = ?2";
    sql += " ORDER BY id DESC LIMIT ?3";
    auto lock = db_.Lock();
    SqliteStatement s(db_.Handle(), sql.c_str());
    bool ok = s.Ok() && s.Bind(3, std::int64_t{filter.limit});
    if (ok && filter.eventType) ok = s.Bind(1, std::int64_t{*filter.eventType});
    if (ok && !filter.sessionGuid.empty()) ok = s.Bind(2, filter.sessionGuid);
    std::vector<EventRow> out;
    int rc = ok ? SQLITE_ROW : SQLITE_ERROR;
    while (ok && (rc = s.Step()) == SQLITE_ROW) {
        EventRow row;
        row.id = s.Int(0);
        row.time = s.Text(1);
        row.receivedAt = s.Text(2);
        row.eventType = static_cast<std::int32_t>(s.Int(3));
        for (int i = 0; i < 18; ++i) row.texts.push_back(s.OptionalText(4 + i));
        out.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        lastError_ = db_.ErrorText();
        return std::nullopt;
    }
    return out;
}

}  // namespace devservice
