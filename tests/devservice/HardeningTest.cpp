/*
 * Sends the service oversized, unsigned, slow and malformed traffic and checks that it answers
 * with the right status, holds little memory and goes on serving others. RawConnection writes
 * hand-made HTTP, which lets a test stop in the middle of a head or promise a body it does not
 * send in full; AuthFor() and PostHead() supply signatures for such requests. Ping() is the
 * well-behaved client, and StoredEvents() shows what reached the store. Tests that need other
 * limits call Restart() before they connect.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "devservice/CommandLine.h"
#include "tests/devservice/RawConnection.h"
#include "tests/devservice/ServiceFixture.h"

namespace devservice::test {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using platform::HttpMethod;
using namespace std::chrono_literals;

ordered_json Event(int type, const std::string& param1) {
    ordered_json e;
    e["deviceToken"] = nullptr;
    e["eventType"] = type;
    e["sessionGuid"] = "1f0c2a9e-6b3d-4c1e-9a77-0d5e8f3b2c41";
    for (const char* k : {"appId", "installationGuid", "userGuid"}) e[k] = nullptr;
    e["advGuid"] = "";
    e["googleCID"] = nullptr;
    e["param1"] = param1;
    for (int i = 2; i <= 10; ++i) e["param" + std::to_string(i)] = nullptr;
    e["createdAt"] = "2017-12-31T23:59:58.042Z";
    return e;
}

// A batch of about `bytes` bytes.
std::string BatchOf(size_t bytes) {
    const ordered_json one = Event(10, std::string(4000, 'x'));
    // The extra byte is the comma, or the closing bracket after the last record. n records thus
    // dump to n * each + 1 bytes, and with n = bytes / each + 1 the result is always larger than
    // asked for.
    const size_t each = one.dump().size() + 1;
    return ordered_json(ordered_json::array_t(bytes / each + 1, one)).dump();
}

// Writes the body in HTTP chunked framing: the size in hex, the data, then a chunk of size 0 as
// the end. A body of 150,000 bytes becomes chunks of 10000, 10000 and 49f0 (65,536 twice, then
// 18,928). An empty body gives the end chunk alone.
std::string Chunked(const std::string& body, size_t chunk = 64 * 1024) {
    std::string out;
    char size[32];
    for (size_t at = 0; at < body.size(); at += chunk) {
        const size_t n = std::min(chunk, body.size() - at);
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size;
        out.append(body, at, n);
        out += "\r\n";
    }
    return out + "0\r\n\r\n";
}

class Hardening : public ServiceFixture {
  protected:
    // Takes the Authorization value from the request that Build makes for the call, so raw
    // requests carry the same kind of signature. Without such a header the result is empty.
    std::string AuthFor(const Call& call) {
        for (const auto& h : Build(server->BaseUrl(), call).headers)
            if (h.name == "Authorization") return h.value;
        return {};
    }
    // The head of a POST as the app would sign it for `body`, without a length of its own.
    std::string PostHead(const std::string& path, const std::string& body,
                         const std::string& framing) {
        // framing is one header line without its line end; the closing text adds that and the
        // blank line that ends the head.
        return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
               "Content-Type: application/json; charset=UTF-8\r\n" +
               "Authorization: " + AuthFor({HttpMethod::Post, path, "", body}) + "\r\n" + framing +
               "\r\n\r\n";
    }
    // Counts events as output lines of the events command, which prints one line per event.
    size_t StoredEvents() {
        std::ostringstream out, err;
        EXPECT_EQ(CommandLine::Run({"events", "--db", settings.databasePath}, out, err), 0)
            << err.str();
        size_t n = 0;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
    // The timeout covers the whole exchange, so a server kept busy by others shows up as a failed
    // reply.
    Reply Ping(double timeoutSeconds = 5) {
        platform::HttpSettings http;
        http.totalTimeoutSeconds = timeoutSeconds;
        return Send({HttpMethod::Get, "/v3/_ping"}, http);
    }
    // Limits take effect with a newly started server, so call this before reading server->Port()
    // for a connection. A failed ASSERT in here leaves only this helper, not the test that called
    // it.
    void Restart(const HttpServer::Limits& limits) {
        settings.limits = limits;
        ASSERT_TRUE(StartServer());
    }
};

TEST_F(Hardening, ChunkedBodiesMeetTheSameCapAsSizedOnes) {
    const std::string small = ordered_json::array({Event(40, "Complete")}).dump();
    const std::string large = BatchOf(2 * 1024 * 1024);
    struct {
        const char* label;
        const std::string& body;
        int status;
    } cases[] = {{"small", small, 200}, {"over the cap", large, 413}};
    for (const auto& c : cases) {
        RawConnection conn(server->Port());
        ASSERT_TRUE(conn.Connected());
        // The head is signed for the unframed body, while the bytes sent are its chunked form. No
        // Content-Length announces the size, so the server can only find the excess while reading.
        conn.Send(PostHead("/v3/events/batch", c.body, "Transfer-Encoding: chunked") +
                  Chunked(c.body));
        const std::string reply = conn.ReadReply();
        EXPECT_EQ(RawConnection::Status(reply), c.status) << c.label << ": " << reply;
        if (c.status == 413) {
            EXPECT_NE(reply.find("PayloadTooLarge"), std::string::npos);
        }
    }
    // The single event comes from the small batch; nothing of the refused one may be stored, not
    // even its first records.
    EXPECT_EQ(StoredEvents(), 1u);
}

TEST_F(Hardening, StrangersAreRefusedBeforeTheirBodyIsRead) {
    // Unsigned, forged-client and expired heads, each promising 1 GiB: the answer comes at once
    // and the connection ends, whatever the framing.
    const std::string expired = [&] {
        Call c{HttpMethod::Post, "/v3/events/batch", "", "[]"};
        // The signature is correct for this old timestamp, so the answer has to be RequestExpired
        // and not InvalidSign.
        c.timestamp = Now() - 10'000;
        return AuthFor(c);
    }();
    struct {
        const char* label;
        std::string auth;
        const char* framing;
        const char* message;
    } cases[] = {
        {"unsigned, sized", "", "Content-Length: 1073741824", "InvalidSign"},
        {"unsigned, chunked", "", "Transfer-Encoding: chunked", "InvalidSign"},
        {"unknown client",
         R"(Signature clientId="nobody",algorithm="hmac-sha256",timestamp="1800000000",signature="AAAA")",
         "Content-Length: 1073741824", "InvalidSign"},
        {"expired", expired, "Transfer-Encoding: chunked", "RequestExpired"},
    };
    // Taken once the server is up, so that only growth during the four cases counts. It must stay
    // below 32 MiB.
    const long long before = ResidentBytes();
    for (const auto& c : cases) {
        RawConnection conn(server->Port());
        ASSERT_TRUE(conn.Connected());
        std::string head = "POST /v3/events/batch HTTP/1.1\r\nHost: x\r\n";
        if (!c.auth.empty()) head += "Authorization: " + c.auth + "\r\n";
        conn.Send(head + c.framing + "\r\n\r\n");
        const std::string reply = conn.ReadReply();
        EXPECT_EQ(RawConnection::Status(reply), 401) << c.label << ": " << reply;
        EXPECT_NE(reply.find(c.message), std::string::npos) << c.label;
        // Streaming on meets a closed door long before the promised size.
        const std::string block(64 * 1024, '[');
        // Pushes 64 KiB blocks until a send fails, or 256 MiB at most. Socket buffers can take
        // data the server never reads, so the check allows for up to 64 MiB and does not expect
        // the first block to fail.
        size_t sent = 0;
        while (sent < 256u * 1024 * 1024 && conn.Send(block)) sent += block.size();
        EXPECT_LT(sent, 64u * 1024 * 1024) << c.label;
    }
    // The server lives in this process: what it held of those bodies shows here.
    EXPECT_LT(ResidentBytes() - before, 32ll * 1024 * 1024);
    EXPECT_EQ(StoredEvents(), 0u);
}

TEST_F(Hardening, SlowClientsNeitherStarveOthersNorStayPastTheirDeadline) {
    HttpServer::Limits limits;
    // The three rounds below sleep about 0.9 seconds in all, so the deadline can still be ahead
    // when they end. The 3 seconds given to ReadReply leave time for the 408 to come.
    limits.headSeconds = 1.5;
    Restart(limits);
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server->Port()));
        ASSERT_TRUE(slow.back()->Connected());
        slow.back()->Send("G");
    }
    // A byte now and then does not keep a head alive past its deadline.
    for (int round = 0; round < 3; ++round) {
        // After all rounds a slow client has sent only GEEE, which is never a complete head.
        for (auto& s : slow) s->Send("E");
        // The good client's whole exchange must end inside one second.
        const Reply r = Ping(1.0);
        EXPECT_TRUE(r.Success()) << round << ": " << r.http.error;
        std::this_thread::sleep_for(300ms);
    }
    size_t closed = 0;
    for (auto& s : slow) {
        const std::string reply = s->ReadReply(3s);
        if (RawConnection::Status(reply) == 408) ++closed;
    }
    EXPECT_EQ(closed, slow.size());
}

TEST_F(Hardening, ConnectionsAreCappedInAllAndPerAddress) {
    HttpServer::Limits limits;
    limits.maxConnectionsPerAddress = 4;
    Restart(limits);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<RawConnection>(server->Port()));
    // A connect can succeed while the connection still waits to be accepted. The pause lets the
    // server count these four before the fifth arrives.
    std::this_thread::sleep_for(100ms);
    RawConnection extra(server->Port());
    // The extra connection sends nothing: the refusal comes for the connection itself, not for a
    // request.
    const std::string reply = extra.ReadReply();
    EXPECT_EQ(RawConnection::Status(reply), 503) << reply;
    EXPECT_NE(reply.find("Retry-After: 1"), std::string::npos);
    // Destroys the four connections. Ping comes from the same address, so it would be refused too
    // if their places were not given back.
    held.clear();
    // Freed places are taken again.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(Ping().Success());
}

TEST_F(Hardening, HeaderFloodsAreRefusedEarly) {
    // The first two heads never reach their closing blank line, so the server must refuse them
    // while they are still arriving. A request with both framings leaves open where its body ends
    // and gets a 400.
    struct {
        const char* label;
        std::string head;
        int status;
    } cases[] = {
        {"20,000 headers", "GET /v3/_ping HTTP/1.1\r\n", 431},
        {"one huge header", "GET /v3/_ping HTTP/1.1\r\nX-Big: " + std::string(64 * 1024, 'a'), 431},
        {"bare LF line ends", "GET /v3/_ping HTTP/1.1\nHost: x\n\n", 400},
        {"both framings",
         "POST /v3/events/batch HTTP/1.1\r\nContent-Length: 2\r\nTransfer-Encoding: "
         "chunked\r\n\r\n",
         400},
    };
    // Adds about 249 KB of short headers, from X-H0 to X-H19999. This is done before the memory
    // baseline, so the text itself is not counted as growth.
    for (int i = 0; i < 20'000; ++i) cases[0].head += "X-H" + std::to_string(i) + ": v\r\n";
    const long long before = ResidentBytes();
    for (const auto& c : cases) {
        RawConnection conn(server->Port());
        conn.Send(c.head);
        const std::string reply = conn.ReadReply();
        EXPECT_EQ(RawConnection::Status(reply), c.status) << c.label << ": " << reply;
    }
    EXPECT_LT(ResidentBytes() - before, 16ll * 1024 * 1024);
    EXPECT_TRUE(Ping().Success());
}

TEST_F(Hardening, KeptAliveConnectionsServeOneRequestAfterAnother) {
    RawConnection conn(server->Port());
    for (int i = 0; i < 3; ++i) {
        clock->seconds += 1;
        // All three requests use one socket, and each is signed anew after the clock has moved on.
        conn.Send("GET /v3/_ping HTTP/1.1\r\nHost: x\r\nAuthorization: " +
                  AuthFor({HttpMethod::Get, "/v3/_ping"}) + "\r\n\r\n");
        const std::string reply = conn.ReadReply();
        EXPECT_EQ(RawConnection::Status(reply), 200) << i << ": " << reply;
        EXPECT_NE(reply.find("Connection: keep-alive"), std::string::npos);
    }
}

TEST_F(Hardening, HealthNeedsNoSignature) {
    RawConnection conn(server->Port());
    // Has no Authorization header, which the other paths tested here answer with 401.
    conn.Send("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string reply = conn.ReadReply();
    EXPECT_EQ(RawConnection::Status(reply), 200) << reply;
    EXPECT_NE(reply.find(R"("healthy":true)"), std::string::npos);
}

}  // namespace
}  // namespace devservice::test
