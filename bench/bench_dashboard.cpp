// The dashboard's queries and its whole page on a database of many events (10 million unless
// WASP_DASHBOARD_EVENTS says otherwise). The database is made once under
// WASP_DASHBOARD_DB (default /tmp/wasp-dashboard-bench.db) and reused by later runs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "devservice/Dashboard.h"
#include "devservice/DashboardPeriod.h"
#include "devservice/OperatorStore.h"
#include "devservice/PasswordHash.h"
#include "devservice/ServiceDatabase.h"
#include "devservice/UsageReport.h"

namespace {

using devservice::Dashboard;
using devservice::DashboardPeriod;
using devservice::UsageReport;

// Times the dashboard at two levels against one large SQLite database: a whole page requested
// through Dashboard::Handle, and single UsageReport queries on a connection of their own. The
// first benchmark to call TheWorld creates the database if its file is absent, opens both routes
// to it and starts an operator session, whose token the page request carries. Later benchmarks
// share that state. The clock and the reported dates are constants, so repeated runs ask for the
// same data.
long long EventCount() {
    const char* n = std::getenv("WASP_DASHBOARD_EVENTS");
    // The count matters only while the file is being made. To measure another size, delete the
    // database or name another path, because an existing file is used as it is.
    return n != nullptr ? std::atoll(n) : 10'000'000;
}

std::string DbPath() {
    const char* p = std::getenv("WASP_DASHBOARD_DB");
    return p != nullptr ? p : "/tmp/wasp-dashboard-bench.db";
}

// Sessions of 20 events each, one starting every 63 s through 2026: every session has a gamepad
// answer, three in four ride and half finish; the rest are custom events.
bool Fill(const std::string& path, long long events) {
    // The SQL below inserts into batches and events without creating them, so both tables must
    // exist once this open has returned.
    auto db = devservice::ServiceDatabase::Open(path);
    if (!db) return false;
    sqlite3* s = nullptr;
    if (sqlite3_open(path.c_str(), &s) != SQLITE_OK) return false;
    // Row i is event i % 20 of session i / 20, and is received 60 s after it was created. Session
    // 6, for example, starts 378 s into 2026, answers 'Yes' at position 1 (6 % 3 is 0), has type
    // 39 at position 2 (6 % 4 is not 0), type 40 at position 18 (6 is even) and param3 '6' at
    // position 19. The default 10 million rows make 500,000 sessions, which at 63 s apart span
    // about 364.6 days. One transaction around all the rows avoids a commit for each.
    const std::string sql =
        "PRAGMA journal_mode=WAL; BEGIN;"
        "INSERT INTO batches VALUES ('bench', '2026-01-01T00:00:00.000Z', 0);"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(events - 1) +
        ") INSERT INTO events (batch_sha256, received_at, event_type, session_guid, adv_guid, "
        "param1, param3, created_at) SELECT 'bench', "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1767225600 + (i / 20) * 63 + i % 20 + 60, "
        "'unixepoch'), CASE i % 20 WHEN 0 THEN 5 WHEN 1 THEN 26 WHEN 2 THEN "
        "(CASE WHEN (i / 20) % 4 = 0 THEN 23 ELSE 39 END) WHEN 18 THEN (CASE WHEN (i / 20) % 2 = 0 "
        "THEN 40 ELSE 23 END) WHEN 19 THEN 6 WHEN 10 THEN 27 ELSE 23 END, "
        "'s' || (i / 20), '', CASE i % 20 WHEN 1 THEN (CASE WHEN (i / 20) % 3 = 0 THEN 'Yes' ELSE "
        "'No' END) WHEN 10 THEN 'Button' ELSE 'x' END, CASE i % 20 WHEN 19 THEN "
        "CAST((i / 20) % 900 AS TEXT) WHEN 10 THEN 'Login' END, "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1767225600 + (i / 20) * 63 + i % 20, 'unixepoch') "
        "FROM n; COMMIT;";
    const bool ok = sqlite3_exec(s, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // The message belongs to the connection, so it has to be read before the close.
    if (!ok) std::fprintf(stderr, "fill: %s\n", sqlite3_errmsg(s));
    sqlite3_close(s);
    return ok;
}

struct World {
    World() {
        const std::string path = DbPath();
        if (!std::filesystem::exists(path)) {
            const auto t0 = std::chrono::steady_clock::now();
            if (!Fill(path, EventCount())) std::abort();
            std::fprintf(
                stderr, "made %lld events in %.0f s\n", EventCount(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        Dashboard::Settings s;
        s.databasePath = path;
        // This is 2026-12-23 04:26:40 UTC, inside the span of the default fill. The session below
        // starts at the same second, so its age does not depend on the day the benchmark is run.
        s.nowUnixSeconds = [] { return std::int64_t{1'798'000'000}; };
        const auto t0 = std::chrono::steady_clock::now();
        auto opened = Dashboard::Open(s);
        if (!opened) {
            std::fprintf(stderr, "%s\n", opened.Error().c_str());
            std::abort();
        }
        dashboard = opened.TakeValue();
        // Opening is timed apart from the fill, since on a reused file it is the only one of the
        // two that happens.
        std::fprintf(stderr, "opened (indexes made when missing) in %.1f s\n",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        connection = devservice::SqlConnection::Open(path).ValueOr(nullptr);
        report = std::make_unique<UsageReport>(*connection);
        auto& ops = dashboard->Operators();
        ops.AddOperator("bench", *devservice::PasswordHash::Make("bench-password", 1000), "UTC");
        devservice::OperatorStore::Session session;
        token = *ops.StartSession("bench", 1'798'000'000, session);
    }
    std::unique_ptr<Dashboard> dashboard;
    std::unique_ptr<devservice::SqlConnection> connection;
    // Members are destroyed in reverse order, so the report goes before the connection it was
    // built on.
    std::unique_ptr<UsageReport> report;
    std::string token;
};

World& TheWorld() {
    // The benchmark library may call a function several times while it settles the iteration
    // count. A static local makes the costly setup happen once, and callers reach it before their
    // timed loops.
    static World w;
    return w;
}

DashboardPeriod Period(const char* kind) {
    return *DashboardPeriod::Make("Europe/Berlin", kind, "2026-10-31", 0);
}

void BM_PageMonth(benchmark::State& state) {
    World& w = TheWorld();
    Dashboard::Request r;
    r.method = "GET";
    r.path = "/dashboard/";
    r.params = {{"period", "month"}, {"date", "2026-10-31"}, {"tz", "Europe/Berlin"}};
    r.cookieHeader = "wp_session=" + w.token;
    for (auto _ : state) {
        auto out = w.dashboard->Handle(r);
        if (out.status != 200) state.SkipWithError("page failed");
        benchmark::DoNotOptimize(out.body.data());
    }
}
BENCHMARK(BM_PageMonth)->Unit(benchmark::kMillisecond);

// Runs f on the shared report with a period built once, outside the timing. The result of f must
// convert to bool, where false means the query failed and ends the benchmark with an error.
template <typename F>
void Query(benchmark::State& state, const char* kind, F f) {
    World& w = TheWorld();
    const DashboardPeriod p = Period(kind);
    for (auto _ : state) {
        auto out = f(*w.report, p);
        if (!out) state.SkipWithError("query failed");
        benchmark::DoNotOptimize(out);
    }
}

void BM_SessionsPerDayMonth(benchmark::State& s) {
    Query(s, "month", [](UsageReport& r, const DashboardPeriod& p) { return r.SessionsPerDay(p); });
}
void BM_FunnelMonth(benchmark::State& s) {
    Query(s, "month", [](UsageReport& r, const DashboardPeriod& p) { return r.RideFunnel(p); });
}
void BM_LengthsMonth(benchmark::State& s) {
    Query(s, "month", [](UsageReport& r, const DashboardPeriod& p) { return r.SessionLengths(p); });
}
void BM_GamepadMonth(benchmark::State& s) {
    Query(s, "month", [](UsageReport& r, const DashboardPeriod& p) { return r.GamepadShare(p); });
}
void BM_RegistrationMonth(benchmark::State& s) {
    Query(s, "month",
          [](UsageReport& r, const DashboardPeriod& p) { return r.RegistrationSteps(p); });
}
void BM_NewestEventsByType(benchmark::State& s) {
    // The period is ignored here; "day" only satisfies Query. Type 39 is one that Fill writes in
    // three of every four sessions, so there are many matches to choose from.
    Query(s, "day", [](UsageReport& r, const DashboardPeriod&) {
        return r.NewestEvents({39, "", 100});
    });
}
BENCHMARK(BM_SessionsPerDayMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FunnelMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LengthsMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GamepadMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistrationMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewestEventsByType)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
