/*
 * Uploads event batches to a running service over HTTP and reads back what its database holds, to
 * check that a batch is kept once, and whole or not at all. Event() builds a record, Upload()
 * posts the text as given, and Stored() lists the rows through the events command, so sent and
 * kept data can be compared. The digest of a batch decides whether it is new, which is why tests
 * that need several batches vary param1. The text escaping and the upgrade of an older table are
 * tested without the server.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "devservice/CommandLine.h"
#include "devservice/PostgresText.h"
#include "devservice/ServiceDatabase.h"
#include "devservice/SqlConnection.h"
#include "tests/devservice/PostgresTestServer.h"
#include "tests/devservice/ServiceFixture.h"

namespace devservice::test {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using platform::HttpMethod;

// One record in the app's layout and field order.
ordered_json Event(int type, const std::string& param1) {
    // ordered_json keeps the order of insertion, while plain json would sort the keys by name. The
    // order of these assignments is therefore the order of the fields in the uploaded text.
    ordered_json e;
    e["deviceToken"] = nullptr;
    e["eventType"] = type;
    e["sessionGuid"] = "1f0c2a9e-6b3d-4c1e-9a77-0d5e8f3b2c41";
    e["appId"] = nullptr;
    e["installationGuid"] = nullptr;
    e["userGuid"] = nullptr;
    e["advGuid"] = "";
    e["googleCID"] = nullptr;
    e["param1"] = param1;
    for (int i = 2; i <= 10; ++i) e["param" + std::to_string(i)] = nullptr;
    e["createdAt"] = "2017-12-31T23:59:58.042Z";
    return e;
}

class EventsBatch : public ServiceFixture {
  protected:
    Reply Upload(const std::string& body) {
        return Send({HttpMethod::Post, "/v3/events/batch", "", body});
    }
    // Reads the store by its path through the command line, not through the server under test. The
    // result has one element per printed line, in the order of the output.
    std::vector<json> Stored() {
        std::ostringstream out, err;
        EXPECT_EQ(CommandLine::Run({"events", "--db", settings.databasePath}, out, err), 0)
            << err.str();
        std::vector<json> lines;
        std::istringstream in(out.str());
        // With exceptions turned off, a line that is not JSON becomes a discarded value. It still
        // counts in the size, and the field checks on it fail instead of the parser throwing.
        for (std::string line; std::getline(in, line);)
            lines.push_back(json::parse(line, nullptr, false));
        return lines;
    }
};

TEST_F(EventsBatch, ABatchSentTwiceIsStoredOnce) {
    // The body is dumped once and sent twice, so both uploads have the same bytes and the same
    // digest.
    const std::string body =
        ordered_json::array({Event(40, "Complete"), Event(5, "FirstSession")}).dump();
    const Reply first = Upload(body);
    ASSERT_TRUE(first.Success()) << first.http.body;
    EXPECT_EQ(first.http.statusCode, 200);
    EXPECT_EQ(first.envelope["data"]["stored"], 2);

    // The retry arrives a minute later, so a row written by it would carry a different receivedAt
    // than the first.
    clock->seconds += 60;
    const Reply again = Upload(body);
    ASSERT_TRUE(again.Success()) << again.http.body;
    // A repeated batch is a success for the client, marked as a duplicate. An error here would
    // leave a phone that lost the first answer unable to tell that its events arrived.
    EXPECT_EQ(again.envelope["data"]["duplicate"], true);

    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["eventType"], 40);
    EXPECT_EQ(stored[0]["param1"], "Complete");
    // Null and empty text must stay apart in the store: param2 was sent as null, advGuid as an
    // empty string.
    EXPECT_TRUE(stored[0]["param2"].is_null());
    EXPECT_EQ(stored[0]["advGuid"], "");
    EXPECT_EQ(stored[1]["param1"], "FirstSession");
    EXPECT_EQ(stored[0]["batch"], first.envelope["data"]["batch"]);
    // 64 characters is the length of a SHA-256 digest written in hex.
    EXPECT_EQ(stored[0]["batch"].get<std::string>().size(), 64u);
    // This is the time of the first upload. A retry that replaced the rows would show 08:01:00.
    EXPECT_EQ(stored[0]["receivedAt"], "2027-01-15T08:00:00.000Z");
}

TEST_F(EventsBatch, MalformedBatchesAreRefusedAndNothingIsStored) {
    auto without = [](const char* key) {
        ordered_json e = Event(1, "x");
        e.erase(key);
        return ordered_json::array({e}).dump();
    };
    // Sets one field of a good record: a known key is overwritten in place, an unknown one is
    // added at the end.
    auto with = [](const char* key, ordered_json value) {
        ordered_json e = Event(1, "x");
        e[key] = std::move(value);
        // The good record stands before the bad one. If records were stored as they are read,
        // event 2 would be left behind and the check for an empty store at the end would fail.
        return ordered_json::array({Event(2, "fine"), e}).dump();
    };
    // The values sit close to valid ones. 4294967296 is 2^32 and would turn into 0 if it were cut
    // to 32 bits. The dates have the right layout but no such day: February 2024 ends on the 29th,
    // February 2023 on the 28th.
    const struct {
        const char* label;
        std::string body;
    } cases[] = {
        {"not JSON", "[{"},
        {"object instead of array", Event(1, "x").dump()},
        {"element not an object", "[1]"},
        {"missing field", without("param10")},
        {"extra field", with("extra", "x")},
        {"eventType as text", with("eventType", "40")},
        {"eventType beyond 32 bits", with("eventType", 4294967296LL)},
        {"eventType fraction", with("eventType", 1.5)},
        {"param as number", with("param3", 7)},
        {"createdAt null", with("createdAt", nullptr)},
        {"createdAt other form", with("createdAt", "2017-12-31 23:59:58")},
        {"createdAt month 13", with("createdAt", "2017-13-31T23:59:58.042Z")},
        {"createdAt 31 February", with("createdAt", "2024-02-31T12:00:00.000Z")},
        {"createdAt 29 February of a common year", with("createdAt", "2023-02-29T12:00:00.000Z")},
    };
    for (const auto& c : cases) {
        const Reply r = Upload(c.body);
        EXPECT_EQ(r.http.statusCode, 400) << c.label;
        EXPECT_EQ(r.Message(), "InvalidJsonData") << c.label;
    }
    EXPECT_TRUE(Stored().empty());
}

TEST_F(EventsBatch, SqlLookingParametersAreStoredVerbatim) {
    const std::string hostile = "x'); DROP TABLE events; --";
    ASSERT_TRUE(Upload(ordered_json::array({Event(19, hostile)}).dump()).Success());
    // A second upload after the first shows that the events table is still there and takes rows.
    ASSERT_TRUE(Upload(ordered_json::array({Event(19, "after")}).dump()).Success());
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["param1"], hostile);
    EXPECT_EQ(stored[1]["param1"], "after");
}

// PostgreSQL text cannot hold NUL; the store keeps such texts escaped and gives them back as
// sent, without reading a backslash a phone sent as an escape of its own.
TEST_F(EventsBatch, TextsWithNulAndBackslashesComeBackAsSent) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after a NUL, where a plain literal turned into a string would
    // stop. "\\0" is a backslash and the digit 0, which only looks like an escaped NUL.
    // "\\\\0\0\\" is five characters: two backslashes, the digit 0, a NUL and a backslash.
    const std::string texts[] = {"a\0b"s,   "\0"s,        "\\0"s,
                                 "x\0y\\"s, "\\\\0\0\\"s, "Wespe \xf0\x9f\x90\x9d \xc3\xa9",
                                 "plain"};
    const char* fields[] = {"param1", "sessionGuid", "deviceToken", "param10"};
    ordered_json batch = ordered_json::array();
    for (const std::string& text : texts) {
        ordered_json e = Event(19, "kept");
        for (const char* field : fields) e[field] = text;
        batch.push_back(e);
    }
    const Reply r = Upload(batch.dump());
    ASSERT_TRUE(r.Success()) << r.http.statusCode << " " << r.http.body;
    EXPECT_EQ(r.envelope["data"]["stored"], std::size(texts));
    // A plain record follows in its own batch, to show that ordinary texts and nulls still read
    // back unchanged beside the escaped ones.
    ASSERT_TRUE(Upload(ordered_json::array({Event(19, "after")}).dump()).Success());

    const auto stored = Stored();
    ASSERT_EQ(stored.size(), std::size(texts) + 1);
    for (size_t i = 0; i < std::size(texts); ++i)
        for (const char* field : fields) EXPECT_EQ(stored[i][field], texts[i]) << i << " " << field;
    EXPECT_EQ(stored.back()["param1"], "after");
    EXPECT_TRUE(stored.back()["param2"].is_null());
}

TEST(PostgresTextTest, EscapedTextsHoldNoNulAndReadBackAsSent) {
    using namespace std::string_literals;
    // Covers the edges of the escape: a NUL alone, a backslash at the end, an empty text, and text
    // that already looks escaped. Unescape(Escape(text)) must give the text back, and the escaped
    // form must hold no NUL, or PostgreSQL could not keep it.
    for (const std::string& text : {"a\0b"s, "\0"s, "\\0"s, "x\0y\\"s, "\\\\0\0\\"s, ""s, "\\"s}) {
        const std::string stored = PostgresText::Escape(text);
        EXPECT_FALSE(PostgresText::NeedsEscape(stored)) << stored;
        EXPECT_EQ(PostgresText::Unescape(stored), text) << stored;
    }
    // Only a real NUL calls for escaping. A backslash followed by the digit 0 does not, though it
    // resembles one.
    EXPECT_FALSE(PostgresText::NeedsEscape("\\0"));
    EXPECT_TRUE(PostgresText::NeedsEscape("\0"s));
}

// A PostgreSQL store made before texts could be kept escaped gains the flag column on open.
TEST(PostgresStore, AnEventsTableFromBeforeKeepsTextsWithNul) {
    if (!ServiceFixture::OnPostgres()) GTEST_SKIP() << "a PostgreSQL store only";
    std::string error;
    PostgresTestServer* pg = PostgresTestServer::Shared(error);
    if (pg == nullptr) GTEST_SKIP() << "no PostgreSQL server here: " << error;
    const std::string location = pg->NewDatabase(error);
    ASSERT_FALSE(location.empty()) << error;
    {
        // This connection lives only in the inner block, so the old table is complete and the
        // connection gone before ServiceDatabase opens the same database.
        auto opened = SqlConnection::Open(location);
        ASSERT_TRUE(opened) << opened.Error();
        auto old = opened.TakeValue();
        // PostgreSQL wants the partition column inside the primary key, hence (received_day, id).
        // No partition is made here, and a row that fits none is refused, so the later open or
        // store has to provide one for its day.
        ASSERT_TRUE(old->Exec(
            "CREATE TABLE batches (sha256 TEXT PRIMARY KEY, received_at TEXT NOT NULL, "
            "event_count INTEGER NOT NULL); "
            "CREATE TABLE events (id BIGSERIAL, received_day DATE NOT NULL, "
            "batch_sha256 TEXT NOT NULL REFERENCES batches(sha256), received_at TEXT NOT NULL, "
            "event_type INTEGER NOT NULL, device_token TEXT, session_guid TEXT, app_id TEXT, "
            "installation_guid TEXT, user_guid TEXT, adv_guid TEXT, google_cid TEXT, "
            "param1 TEXT, param2 TEXT, param3 TEXT, param4 TEXT, param5 TEXT, param6 TEXT, "
            "param7 TEXT, param8 TEXT, param9 TEXT, param10 TEXT, created_at TEXT, "
            "PRIMARY KEY (received_day, id)) PARTITION BY RANGE (received_day)"))
            << old->ErrorText();
    }
    auto opened = ServiceDatabase::Open(location);
    ASSERT_TRUE(opened) << opened.Error();
    auto db = opened.TakeValue();
    using namespace std::string_literals;
    EventRecord e;
    e.eventType = 19;
    // One record mixes a text with a real NUL and a text that only looks escaped. Both must come
    // back unchanged, so reading has to know which texts were escaped on the way in.
    e.texts[7] = "a\0b\\0"s;
    e.texts[8] = "\\0";
    // The caller hands over the digest; 64 letters stand in its place here, as the test does not
    // depend on its value.
    ASSERT_EQ(db->StoreBatch(std::string(64, 'a'), "2026-12-24T09:00:00.000Z", {e}),
              ServiceDatabase::Outcome::Done)
        << db->LastError();
    std::vector<ServiceDatabase::StoredEvent> stored;
    ASSERT_EQ(db->Events(stored), ServiceDatabase::Outcome::Done);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].record.texts[7], e.texts[7]);
    EXPECT_EQ(stored[0].record.texts[8], e.texts[8]);
    // A text that was not set must come back as absent, not as an empty string.
    EXPECT_EQ(stored[0].record.texts[9], std::nullopt);
}

// A database error can quote data (PostgreSQL names the taken e-mail of a refused
// registration) and is the store's last error, which another request's failure may read: it
// goes to the service's log, and the client gets the code alone.
TEST_F(EventsBatch, AStorageFailureTellsTheClientOnlyItsCode) {
    {
        // Drops the table through a second connection while the server is running, so the next
        // upload fails inside the store and not in the checks of the body.
        auto opened = SqlConnection::Open(settings.databasePath);
        ASSERT_TRUE(opened) << opened.Error();
        auto other = opened.TakeValue();
        // SQLite's DROP TABLE has no CASCADE, so the word is sent to PostgreSQL only.
        ASSERT_TRUE(other->Exec(OnPostgres() ? "DROP TABLE events CASCADE" : "DROP TABLE events"))
            << other->ErrorText();
    }
    const Reply r = Upload(ordered_json::array({Event(19, "lost")}).dump());
    EXPECT_EQ(r.http.statusCode, 500);
    EXPECT_EQ(r.Message(), "DatabaseError");
    EXPECT_FALSE(r.envelope.contains("detail")) << r.http.body;
    const auto lines = LogLinesOnceThereAre(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/v3/events/batch 500"), std::string::npos) << lines[0];
    // The opening bracket after the code shows that the log line carries the further text which
    // the client's answer leaves out.
    EXPECT_NE(lines[0].find("DatabaseError ("), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("events"), std::string::npos) << lines[0];
}

TEST_F(EventsBatch, BatchesInFlightTogetherAreAllStored) {
    std::vector<Call> calls;
    // Each batch has its own param1, from n0 to n11. Equal bodies would count as one batch and the
    // total would fall below 12.
    for (int i = 0; i < 12; ++i)
        calls.emplace_back(HttpMethod::Post, "/v3/events/batch", "",
                           ordered_json::array({Event(23, "n" + std::to_string(i))}).dump());
    for (const Reply& r : SendTogether(calls)) EXPECT_TRUE(r.Success()) << r.http.body;
    EXPECT_EQ(Stored().size(), 12u);
}

TEST_F(EventsBatch, AnEmptyBatchIsAcknowledged) {
    const Reply r = Upload("[]");
    EXPECT_TRUE(r.Success()) << r.http.body;
    // An empty array is a well-formed batch of no events, so it gets a success with a count of 0
    // and not InvalidJsonData.
    EXPECT_EQ(r.envelope["data"]["stored"], 0);
}

TEST_F(EventsBatch, ARetryThatReachesAnotherServerIsStoredOnce) {
    // Two servers on one store hold nothing of their own: the digest in the store decides.
    ServiceServer other(settings);
    // Port 0 lets the system pick a free port, so this server does not collide with the fixture's
    // own.
    const auto started = other.Start(0);
    ASSERT_TRUE(started) << started.Error();
    std::vector<std::string> bodies;
    for (int i = 0; i < 8; ++i)
        bodies.push_back(
            ordered_json::array({Event(40, "n" + std::to_string(i)), Event(6, "NextSession")})
                .dump());
    // Each batch reaches both servers at the same moment, as a retry after a lost answer can.
    for (const std::string& body : bodies) {
        // The thread writes b and the test thread writes a, so neither reply is shared until the
        // join.
        Reply a, b;
        std::thread t([&] {
            b = SendTo(other.BaseUrl(), {HttpMethod::Post, "/v3/events/batch", "", body});
        });
        a = Upload(body);
        // Joins before the assertion below: a failed ASSERT returns from the test, and destroying
        // a thread that is still joinable ends the program.
        t.join();
        ASSERT_TRUE(a.Success() && b.Success()) << a.http.body << " / " << b.http.body;
        // One server stores the batch and the other finds it already there. Which one comes first
        // is left open, so the test asks only that the two answers differ.
        EXPECT_NE(a.envelope["data"]["duplicate"], b.envelope["data"]["duplicate"]);
    }
    other.Stop();
    // Eight batches of two events make 16 rows. Storing the retries as well would give 32.
    EXPECT_EQ(Stored().size(), 2 * bodies.size());
}

}  // namespace
}  // namespace devservice::test
