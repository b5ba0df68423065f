/*
 * Checks the dashboard's figures against a small set of events counted by hand. Event builds a
 * record, Store writes records as one batch with a time of arrival, and UsageReport reads them
 * back through a separate connection for the days of a DashboardPeriod. SetUp stores its events
 * before it opens the Dashboard, and one test stores more afterwards, so both orders are covered.
 * Language and sign-in counts take another path: they are recorded through the dashboard's
 * ServiceActivity. The period test at the end needs no database.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "devservice/Dashboard.h"
#include "devservice/DashboardPeriod.h"
#include "devservice/EventBatch.h"
#include "devservice/ServiceDatabase.h"
#include "devservice/UsageReport.h"
#include "tests/devservice/PostgresTestServer.h"
#include "tests/devservice/ServiceFixture.h"

namespace devservice::test {

namespace {

using Count = UsageReport::Count;

// One usage event as the app writes it; params are param1, param2, param3.
EventRecord Event(int type, const std::string& session, const std::string& createdAt,
                  std::vector<std::optional<std::string>> params = {}) {
    EventRecord r;
    r.eventType = type;
    r.texts[1] = session;
    // An empty string, not an absent value; the entries not set here stay absent.
    r.texts[5] = std::string();
    // The first param lands in texts[7] and the third in texts[9]. Ten fit before texts[17], which
    // holds the creation time. A nullopt leaves its place empty without moving the ones after it.
    for (size_t i = 0; i < params.size(); ++i) r.texts[7 + i] = params[i];
    r.texts[17] = createdAt;
    return r;
}

// A week of sessions whose numbers were counted by hand, in Europe/Berlin (UTC+1 in
// December): A rides to the end; B starts at 23:50 local and rides past midnight; C starts at
// 00:30 local on the 23rd, which is still the 22nd in UTC, and stops mid-ride; D's device
// clock is months ahead, so it counts when it arrived; E lies before the week, F after it.
class DashboardReport : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        location = dir.File("s.db");
        // On the PostgreSQL run each test gets a new database, so counts cannot leak from one test
        // into another. Without a server the test is skipped, not failed.
        if (ServiceFixture::OnPostgres()) {
            PostgresTestServer* pg = PostgresTestServer::Shared(error);
            if (pg == nullptr) GTEST_SKIP() << "no PostgreSQL server here: " << error;
            location = pg->NewDatabase(error);
            ASSERT_FALSE(location.empty()) << error;
        }
        auto opened = ServiceDatabase::Open(location);
        ASSERT_TRUE(opened) << opened.Error();
        db = opened.TakeValue();
        // The batch arrives after all its events, so each of them counts at its own time. The
        // expected figures show the roles: 5 counts as a session, 39 as a ride started, 40 as a
        // ride finished, 26 as the gamepad answer, 27 as a registration step, and 6 carries the
        // session's length in its third param.
        Store("2026-12-25T12:00:00.000Z",
              {Event(5, "A", "2026-12-20T09:00:00.000Z", {"FirstSession"}),
               Event(26, "A", "2026-12-20T09:00:01.000Z", {"Yes"}),
               Event(39, "A", "2026-12-20T09:01:00.000Z", {"Manual"}),
               Event(40, "A", "2026-12-20T09:03:00.000Z", {"Complete"}),
               Event(27, "A", "2026-12-20T09:04:00.000Z", {"Button", "Click", "Login"}),
               Event(27, "A", "2026-12-20T09:04:10.000Z", {"Form", "Enter", "Email"}),
               Event(6, "A", "2026-12-20T09:05:00.000Z", {"FirstSession", std::nullopt, "45"}),
               Event(5, "B", "2026-12-20T22:50:00.000Z", {"NextSession"}),
               Event(26, "B", "2026-12-20T22:50:01.000Z", {"No"}),
               Event(39, "B", "2026-12-20T23:05:00.000Z", {"Manual"}),
               Event(40, "B", "2026-12-20T23:08:00.000Z", {"Complete"}),
               Event(27, "B", "2026-12-20T23:09:00.000Z", {"Button", "Click", "Login"}),
               Event(6, "B", "2026-12-20T23:10:00.000Z", {"NextSession", std::nullopt, "1200"}),
               Event(5, "C", "2026-12-22T23:30:00.000Z", {"NextSession"}),
               Event(26, "C", "2026-12-22T23:30:01.000Z", {"No"}),
               Event(39, "C", "2026-12-22T23:31:00.000Z", {"Manual"}),
               Event(6, "C", "2026-12-22T23:32:30.000Z", {"NextSession", std::nullopt, "90"}),
               Event(5, "E", "2026-12-10T12:00:00.000Z", {"NextSession"}),
               Event(39, "E", "2026-12-10T12:01:00.000Z", {"Manual"}),
               Event(27, "E", "2026-12-10T12:02:00.000Z", {"Button", "Click", "Register"}),
               Event(5, "F", "2026-12-24T23:30:00.000Z", {"NextSession"})});
        // These events claim to come from March 2027, later than their arrival, so D counts on 24
        // December. Its length is deliberately not a number.
        Store("2026-12-24T08:00:00.000Z",
              {Event(5, "D", "2027-03-01T00:00:00.000Z", {"NextSession"}),
               Event(6, "D", "2027-03-01T00:05:00.000Z", {"NextSession", std::nullopt, "abc"})});
        Dashboard::Settings s;
        s.databasePath = location;
        // A fixed time, 2026-12-23T04:26:40Z, so the outcome does not depend on the day the tests
        // run.
        s.nowUnixSeconds = [] { return std::int64_t{1'798'000'000}; };
        auto made = Dashboard::Open(s);
        ASSERT_TRUE(made) << made.Error();
        dashboard = made.TakeValue();
        // The report keeps using the connection owned by conn, so conn must outlive it.
        report = std::make_unique<UsageReport>(*connection());
    }

    // Sends the records as the JSON array the batch hash is taken from; the comma is added once
    // the text is longer than its opening bracket. The same records give the same hash, so each
    // call needs records of its own. A failed ASSERT here leaves only this function, and the
    // calling test goes on.
    void Store(const std::string& receivedAt, const std::vector<EventRecord>& records) {
        std::string text = "[";
        for (const auto& r : records) text += (text.size() > 1 ? "," : "") + r.ToJson().dump();
        text += "]";
        ASSERT_EQ(db->StoreBatch(EventBatch::Sha256Hex(text), receivedAt, records),
                  ServiceDatabase::Outcome::Done);
    }

    SqlConnection* connection() {
        // Opened on first use and then kept, so later calls return the same connection.
        if (!conn) conn = SqlConnection::Open(location).ValueOr(nullptr);
        return conn.get();
    }

    DashboardPeriod Week(const std::string& zone) {
        // Seven local days ending on the 24th: the 18th to the 24th. The date is given, so 0 can
        // stand in for the current time.
        auto p = DashboardPeriod::Make(zone, "week", "2026-12-24", 0);
        EXPECT_TRUE(p) << p.Error();
        return *p;
    }

    // Drops the labels and keeps the order, so that a whole row of counts can be compared at once.
    static std::vector<std::int64_t> Values(const std::vector<Count>& counts) {
        std::vector<std::int64_t> out;
        for (const auto& c : counts) out.push_back(c.value);
        return out;
    }

    // Members are destroyed in reverse order: the report goes before its connection, and the
    // directory goes last, after the objects that have the database open.
    TempDir dir;
    // The SQLite file, or the PostgreSQL database on the suite's PostgreSQL run.
    std::string location;
    std::unique_ptr<ServiceDatabase> db;
    std::unique_ptr<Dashboard> dashboard;
    std::unique_ptr<SqlConnection> conn;
    std::unique_ptr<UsageReport> report;
};

TEST_F(DashboardReport, FunnelLengthsAndSharesMatchTheHandCount) {
    const DashboardPeriod week = Week("Europe/Berlin");
    const auto funnel = report->RideFunnel(week);
    ASSERT_TRUE(funnel);
    EXPECT_EQ(funnel->sessions, 4);  // A B C D
    // A, B and C. E rode too, but before the week.
    EXPECT_EQ(funnel->ridesStarted, 3);
    // C has a start and no finish.
    EXPECT_EQ(funnel->ridesFinished, 2);

    // Six ranges from short to long: 45 falls into the second, 90 into the third and 1200 into the
    // last.
    const auto lengths = report->SessionLengths(week);
    ASSERT_TRUE(lengths);
    // D's length is no number and counts nowhere.
    EXPECT_EQ(Values(*lengths), (std::vector<std::int64_t>{0, 1, 1, 0, 0, 1}));

    const auto pads = report->GamepadShare(week);
    ASSERT_TRUE(pads);
    // Yes comes first, from A; B and C answered No, and D gave no answer.
    EXPECT_EQ(Values(*pads), (std::vector<std::int64_t>{1, 2}));

    const auto steps = report->RegistrationSteps(week);
    ASSERT_TRUE(steps);
    // A label joins the first and third param, so "Click" and "Enter" do not appear. Login was
    // used by A and B, Email by A alone, and E's Register lies before the week.
    ASSERT_EQ(steps->size(), 2u);
    EXPECT_EQ((*steps)[0].label, "Button: Login");
    EXPECT_EQ((*steps)[0].value, 2);
    EXPECT_EQ((*steps)[1].label, "Form: Email");
    EXPECT_EQ((*steps)[1].value, 1);
}

TEST_F(DashboardReport, SessionsStoredAfterTheDashboardOpenedCountToo) {
    // The fixture's events were there before the dashboard; these arrive through the service.
    Store("2026-12-25T13:00:00.000Z",
          {Event(5, "G", "2026-12-21T08:00:00.000Z", {"NextSession"}),
           Event(26, "G", "2026-12-21T08:00:01.000Z", {"Yes"}),
           Event(39, "G", "2026-12-21T08:01:00.000Z", {"Manual"}),
           Event(40, "G", "2026-12-21T08:02:00.000Z", {"Complete"}),
           Event(6, "G", "2026-12-21T08:03:00.000Z", {"NextSession", std::nullopt, "200"})});
    const DashboardPeriod week = Week("Europe/Berlin");
    const auto funnel = report->RideFunnel(week);
    ASSERT_TRUE(funnel);
    // G adds one to each step: 4 becomes 5, 3 becomes 4 and 2 becomes 3.
    EXPECT_EQ(funnel->sessions, 5);
    EXPECT_EQ(funnel->ridesStarted, 4);
    EXPECT_EQ(funnel->ridesFinished, 3);
    // G's 200 fills the fourth range, which was empty before.
    EXPECT_EQ(Values(*report->SessionLengths(week)), (std::vector<std::int64_t>{0, 1, 1, 1, 0, 1}));
    EXPECT_EQ(Values(*report->GamepadShare(week)), (std::vector<std::int64_t>{2, 2}));
}

TEST_F(DashboardReport, DaysAreTheOperatorsLocalDays) {
    struct Case {
        const char* zone;
        std::vector<std::int64_t> perDay;  // 12-18 .. 12-24
    };
    const Case cases[] = {
        // B at 23:50 local stays on the 20th; C at 00:30 local is the 23rd; F is the 25th.
        {"Europe/Berlin", {0, 0, 2, 0, 0, 1, 1}},
        // In UTC, C falls on the 22nd and F on the 24th.
        {"UTC", {0, 0, 2, 0, 1, 0, 2}},
    };
    for (const Case& c : cases) {
        const auto days = report->SessionsPerDay(Week(c.zone));
        ASSERT_TRUE(days) << c.zone;
        // A and B make the 2 on the 20th in both zones. D counts by its arrival at 08:00 UTC on
        // the 24th; alone it gives Berlin's last 1, and with F it gives the 2 in UTC.
        EXPECT_EQ(Values(*days), c.perDay) << c.zone;
        // Days without sessions are listed too, with 0, so the row has all seven labels.
        EXPECT_EQ(days->front().label, "2026-12-18");
        EXPECT_EQ(days->back().label, "2026-12-24");
    }
}

TEST_F(DashboardReport, LanguagesAndSignInsComeFromTheServicesOwnRecord) {
    ServiceActivity& a = dashboard->Activity();
    ASSERT_TRUE(a.RecordTranslation("2026-12-21T10:00:00.000Z", "Russian", true));
    ASSERT_TRUE(a.RecordTranslation("2026-12-22T10:00:00.000Z", "Russian", true));
    ASSERT_TRUE(a.RecordTranslation("2026-12-22T11:00:00.000Z", "English", true));
    // The false marks a language that could not be served; it must not show up in the list. The
    // next record is left out for its date.
    ASSERT_TRUE(a.RecordTranslation("2026-12-22T12:00:00.000Z", "Klingon", false));
    ASSERT_TRUE(a.RecordTranslation("2026-11-01T12:00:00.000Z", "English", true));
    ASSERT_TRUE(a.RecordSignIn("2026-12-21T10:00:00.000Z", true));
    ASSERT_TRUE(a.RecordSignIn("2026-12-21T10:01:00.000Z", false));
    ASSERT_TRUE(a.RecordSignIn("2026-12-21T10:02:00.000Z", false));
    ASSERT_TRUE(a.RecordSignIn("2026-11-21T10:02:00.000Z", true));

    const DashboardPeriod week = Week("Europe/Berlin");
    const auto languages = report->Languages(week);
    ASSERT_TRUE(languages);
    ASSERT_EQ(languages->size(), 2u);
    // The larger count comes first: two for Russian, one for English.
    EXPECT_EQ((*languages)[0].label, "Russian");
    EXPECT_EQ((*languages)[0].value, 2);
    EXPECT_EQ((*languages)[1].label, "English");
    EXPECT_EQ((*languages)[1].value, 1);
    const auto signIns = report->SignIns(week);
    ASSERT_TRUE(signIns);
    // Accepted, then refused. The success from November lies outside the week.
    EXPECT_EQ(Values(*signIns), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(DashboardReport, TheEventTableFiltersByTypeAndSessionNewestFirst) {
    // The filter is type, session and row limit, and an empty session matches all of them. No
    // period applies, so E appears although it lies before the week.
    auto rows = report->NewestEvents({39, "", 100});
    ASSERT_TRUE(rows);
    std::vector<std::string> sessions;
    for (const auto& r : *rows) sessions.push_back(r.texts[1].value_or("?"));
    // Newest means stored last, not created last: E has the oldest date of the four but comes
    // first, because SetUp lists its events after those of A, B and C.
    EXPECT_EQ(sessions, (std::vector<std::string>{"E", "C", "B", "A"}));

    rows = report->NewestEvents({std::nullopt, "D", 100});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    // Both events of D share one arrival time; the end was stored after the start and so leads.
    EXPECT_EQ(rows->front().eventType, 6);
    // The device's clock ran ahead: the table shows when the service got it.
    EXPECT_EQ(rows->front().time, "2026-12-24T08:00:00.000Z");
    // The device's own time is kept unchanged beside the corrected one.
    EXPECT_EQ(rows->front().texts[17], "2027-03-01T00:05:00.000Z");
}

TEST_F(DashboardReport, TheEventTableShowsTextsAsTheyWereSent) {
    using namespace std::string_literals;
    // Five characters: a, a zero byte, b, a backslash and the digit 0. The s suffix keeps the
    // length; from a plain literal the string would end after the a. With a real zero byte and the
    // two characters \0 in one text, any escaping used for storage has to tell them apart.
    const std::string sent = "a\0b\\0"s;
    Store("2026-12-24T09:00:00.000Z", {Event(27, "N", "2026-12-24T08:59:00.000Z", {sent, "\\0"})});
    const auto rows = report->NewestEvents({std::nullopt, "N", 10});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().texts[7], sent);
    EXPECT_EQ(rows->front().texts[8], "\\0");
    // A param that was not sent comes back absent, not as an empty string.
    EXPECT_EQ(rows->front().texts[9], std::nullopt);
}

TEST(DashboardPeriodTest, KindsZonesAndBadValues) {
    struct Case {
        const char* zone;
        const char* kind;
        const char* last;
        // 0 marks a row that must be refused.
        size_t days;
        const char* start;  // UTC bound of the first day, empty when refused
        const char* end;
    };
    // Start is the first local midnight and end the midnight after the last day, both in UTC.
    // Moscow is three hours ahead, so its 18 December starts at 21:00Z on the 17th. Thirty days up
    // to 24 December start on 25 November, at 05:00Z in New York. The refused rows have an unknown
    // zone, an unknown kind, a day that does not exist and a wrong date format.
    const Case cases[] = {
        {"UTC", "day", "2026-12-24", 1, "2026-12-24T00:00:00.000Z", "2026-12-25T00:00:00.000Z"},
        {"Europe/Moscow", "week", "2026-12-24", 7, "2026-12-17T21:00:00.000Z",
         "2026-12-24T21:00:00.000Z"},
        {"America/New_York", "month", "2026-12-24", 30, "2026-11-25T05:00:00.000Z",
         "2026-12-25T05:00:00.000Z"},
        // The spring change: that local day has 23 hours.
        {"Europe/Berlin", "day", "2026-03-29", 1, "2026-03-28T23:00:00.000Z",
         "2026-03-29T22:00:00.000Z"},
        {"Mars/Olympus", "day", "2026-12-24", 0, "", ""},
        {"UTC", "year", "2026-12-24", 0, "", ""},
        {"UTC", "day", "2026-02-31", 0, "", ""},
        {"UTC", "day", "24.12.2026", 0, "", ""},
    };
    for (const Case& c : cases) {
        const auto p = DashboardPeriod::Make(c.zone, c.kind, c.last, 0);
        // Names the row in any failure below, since the checks are shared by all rows.
        SCOPED_TRACE(std::string(c.zone) + " " + c.kind + " " + c.last);
        if (c.days == 0) {
            EXPECT_FALSE(p);
            // A refusal must also give a reason.
            EXPECT_FALSE(p.Error().empty());
            continue;
        }
        ASSERT_TRUE(p) << p.Error();
        EXPECT_EQ(p->Days().size(), c.days);
        EXPECT_EQ(p->Start(), c.start);
        EXPECT_EQ(p->End(), c.end);
    }
    // Without a date the period ends on the zone's today: 2026-12-24T23:30Z is the 25th in
    // Moscow.
    const auto today = DashboardPeriod::Make("Europe/Moscow", "day", "", 1'798'155'000);
    ASSERT_TRUE(today) << today.Error();
    // It is 02:30 in Moscow at that moment, so the local date is already the next one.
    EXPECT_EQ(today->LastDay(), "2026-12-25");
}

}  // namespace

}  // namespace devservice::test
