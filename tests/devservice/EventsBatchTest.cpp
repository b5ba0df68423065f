#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "devservice/CommandLine.h"
#include "tests/devservice/ServiceFixture.h"

namespace devservice::test {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using platform::HttpMethod;

// One record in the app's layout and field order.
ordered_json Event(int type, const std::string& param1) {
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
    std::vector<json> Stored() {
        std::ostringstream out, err;
        EXPECT_EQ(CommandLine::Run({"events", "--db", settings.databasePath}, out, err), 0)
            << err.str();
        std::vector<json> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(json::parse(line, nullptr, false));
        return lines;
    }
};

TEST_F(EventsBatch, ABatchSentTwiceIsStoredOnce) {
    const std::string body =
        ordered_json::array({Event(40, "Complete"), Event(5, "FirstSession")}).dump();
    const Reply first = Upload(body);
    ASSERT_TRUE(first.Success()) << first.http.body;
    EXPECT_EQ(first.http.statusCode, 200);
    EXPECT_EQ(first.envelope["data"]["stored"], 2);

    clock->seconds += 60;
    const Reply again = Upload(body);
    ASSERT_TRUE(again.Success()) << again.http.body;
    EXPECT_EQ(again.envelope["data"]["duplicate"], true);

    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["eventType"], 40);
    EXPECT_EQ(stored[0]["param1"], "Complete");
    EXPECT_TRUE(stored[0]["param2"].is_null());
    EXPECT_EQ(stored[0]["advGuid"], "");
    EXPECT_EQ(stored[1]["param1"], "FirstSession");
    EXPECT_EQ(stored[0]["batch"], first.envelope["data"]["batch"]);
    EXPECT_EQ(stored[0]["batch"].get<std::string>().size(), 64u);
    EXPECT_EQ(stored[0]["receivedAt"], "2027-01-15T08:00:00.000Z");
}

TEST_F(EventsBatch, MalformedBatchesAreRefusedAndNothingIsStored) {
    auto without = [](const char* key) {
        ordered_json e = Event(1, "x");
        e.erase(key);
        return ordered_json::array({e}).dump();
    };
    auto with = [](const char* key, ordered_json value) {
        ordered_json e = Event(1, "x");
        e[key] = std::move(value);
        return ordered_json::array({Event(2, "fine"), e}).dump();
    };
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
    ASSERT_TRUE(Upload(ordered_json::array({Event(19, "after")}).dump()).Success());
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["param1"], hostile);
    EXPECT_EQ(stored[1]["param1"], "after");
}

TEST_F(EventsBatch, BatchesInFlightTogetherAreAllStored) {
    std::vector<Call> calls;
    for (int i = 0; i < 12; ++i)
        calls.emplace_back(HttpMethod::Post, "/v3/events/batch", "",
                           ordered_json::array({Event(23, "n" + std::to_string(i))}).dump());
    for (const Reply& r : SendTogether(calls)) EXPECT_TRUE(r.Success()) << r.http.body;
    EXPECT_EQ(Stored().size(), 12u);
}

TEST_F(EventsBatch, AnEmptyBatchIsAcknowledged) {
    const Reply r = Upload("[]");
    EXPECT_TRUE(r.Success()) << r.http.body;
    EXPECT_EQ(r.envelope["data"]["stored"], 0);
}

TEST_F(EventsBatch, ARetryThatReachesAnotherServerIsStoredOnce) {
    // Two servers on one store hold nothing of their own: the digest in the store decides.
    ServiceServer other(settings);
    std::string error;
    ASSERT_TRUE(other.Start(0, &error)) << error;
    std::vector<std::string> bodies;
    for (int i = 0; i < 8; ++i)
        bodies.push_back(
            ordered_json::array({Event(40, "n" + std::to_string(i)), Event(6, "NextSession")})
                .dump());
    // Each batch reaches both servers at the same moment, as a retry after a lost answer can.
    for (const std::string& body : bodies) {
        Reply a, b;
        std::thread t([&] {
            b = SendTo(other.BaseUrl(), {HttpMethod::Post, "/v3/events/batch", "", body});
        });
        a = Upload(body);
        t.join();
        ASSERT_TRUE(a.Success() && b.Success()) << a.http.body << " / " << b.http.body;
        EXPECT_NE(a.envelope["data"]["duplicate"], b.envelope["data"]["duplicate"]);
    }
    other.Stop();
    EXPECT_EQ(Stored().size(), 2 * bodies.size());
}

}  // namespace
}  // namespace devservice::test
