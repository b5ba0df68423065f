/*
 * Exercises HttpClient against small servers on this machine: normal exchanges, the body cap,
 * failures, and the rules for handing over results. Send returns an id without calling the
 * completion; completions run inside Pump, and IsDone, Pending and Cancel follow the request by
 * that id or count. Exchange wraps this cycle for tests that need one outcome. Requests with a
 * refused or malformed URL need no server and are ready at the next Pump, so the delivery tests
 * use them to get exact, repeatable counts.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/HttpClient.h"
#include "tests/platform/LocalServer.h"
#include "tests/platform/PumpUntil.h"
#include "tests/platform/RawReplyServer.h"
#include "tests/platform/SilentListener.h"

namespace platform {
namespace {

using test::LocalServer;
using test::PumpUntil;
using test::RawReplyServer;
using test::SilentListener;

constexpr const char* kPolicyError = "refused for non-loopback";

void EchoRoutes(httplib::Server& s) {
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 201;
        res.set_header("X-Method", req.method);
        res.set_header("X-Got-Token", req.get_header_value("X-Token"));
        res.set_header("X-Got-Content-Type", req.has_header("Content-Type")
                                                 ? req.get_header_value("Content-Type")
                                                 : "<none>");
        res.set_content(req.body, "application/octet-stream");
    });
    s.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Method", req.method);
        res.set_header("X-Got-Token", req.get_header_value("X-Token"));
        res.set_content("hello " + req.get_param_value("name"), "text/plain");
    });
    s.Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
        const std::size_t n = std::stoul(req.get_param_value("n"));
        if (req.get_param_value("chunked") == "1") {
            res.set_chunked_content_provider("text/plain", [n](size_t, httplib::DataSink& sink) {
                // Splits the body into pieces: n = 5000 gives four writes of 1251 bytes, the last
                // cut to 1247. A chunked reply announces no length, so the client learns the size
                // only as data arrives.
                const std::string piece(n / 4 + 1, 'c');
                for (std::size_t sent = 0; sent < n; sent += piece.size())
                    sink.write(piece.data(), std::min(piece.size(), n - sent));
                sink.done();
                return true;
            });
        } else {
            res.set_content(std::string(n, 'b'), "text/plain");
        }
    });
}

// Sends one request and pumps until its outcome arrives.
std::optional<HttpResponse> Exchange(HttpClient& client, HttpRequest request) {
    std::optional<HttpResponse> outcome;
    const HttpRequestId id =
        client.Send(std::move(request), [&](const HttpResponse& r) { outcome = r; });
    // No value means the wait ended before the request did. A failed exchange still yields a
    // value, with received false and the reason in error, so tests check has_value() first and
    // received second.
    if (!PumpUntil(client, [&] { return client.IsDone(id); })) return std::nullopt;
    return outcome;
}

std::string Url(int port, const std::string& path, const std::string& host = "127.0.0.1") {
    return "http://" + host + ":" + std::to_string(port) + path;
}

// Each test gets a fresh server and client. The client is declared last, so it is destroyed first,
// while the server still exists.
class HttpClientTest : public ::testing::Test {
  protected:
    LocalServer server{EchoRoutes};
    HttpClient client;

    void SetUp() override { ASSERT_TRUE(server.Ok()); }
};

TEST_F(HttpClientTest, PostRoundTripsHeadersAndRawBody) {
    // The length is given because the string would otherwise end at the NUL: 6 + 1 + 4 + 1 + 7 =
    // 19 bytes.
    const std::string body("binary\0body\xff{\"a\":1}", 19);
    auto r = Exchange(client, {HttpMethod::Post,
                               Url(server.Port(), "/echo"),
                               {{"X-Token", "abc 123"}, {"Content-Type", "application/json"}},
                               body});
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(r->received) << r->error;
    EXPECT_EQ(r->statusCode, 201);
    EXPECT_EQ(r->statusText, "Created");
    EXPECT_EQ(r->body, body);
    // The server set X-Method; header names are matched without regard to case.
    EXPECT_EQ(r->Header("x-method"), "POST");
    EXPECT_EQ(r->Header("X-GOT-TOKEN"), "abc 123");
    EXPECT_EQ(r->Header("X-Got-Content-Type"), "application/json");
    EXPECT_EQ(r->Header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(r->Header("X-Absent"), std::nullopt);
    EXPECT_TRUE(r->error.empty());
}

TEST_F(HttpClientTest, PostWithoutContentTypeSendsNoneAndEmptyBodyWorks) {
    auto r = Exchange(client, {HttpMethod::Post, Url(server.Port(), "/echo"), {}, ""});
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(r->received) << r->error;
    // libcurl adds a form Content-Type to a POST by itself unless told not to, so its absence has
    // to be checked at the server.
    EXPECT_EQ(r->Header("X-Got-Content-Type"), "<none>");
    EXPECT_EQ(r->body, "");
}

TEST_F(HttpClientTest, GetWithQueryAndHeaders) {
    auto r = Exchange(client, {HttpMethod::Get,
                               Url(server.Port(), "/hello?name=wasp"),
                               {{"X-Token", "t"}, {"Content-Type", "application/json"}},
                               ""});
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(r->received) << r->error;
    EXPECT_EQ(r->statusCode, 200);
    EXPECT_EQ(r->statusText, "OK");
    EXPECT_EQ(r->Header("X-Method"), "GET");
    EXPECT_EQ(r->Header("X-Got-Token"), "t");
    EXPECT_EQ(r->body, "hello wasp");
}

TEST_F(HttpClientTest, NotFoundIsAResponseNotAFailure) {
    auto r = Exchange(client, {HttpMethod::Get, Url(server.Port(), "/missing"), {}, ""});
    ASSERT_TRUE(r.has_value());
    // received says whether a response arrived, whatever its status; only the status code tells
    // success from 404.
    ASSERT_TRUE(r->received) << r->error;
    EXPECT_EQ(r->statusCode, 404);
    EXPECT_EQ(r->statusText, "Not Found");
}

TEST_F(HttpClientTest, LoopbackNamesAreAllowedOverPlainHttp) {
    auto r = Exchange(client, {HttpMethod::Get, Url(server.Port(), "/hello", "localhost"), {}, ""});
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->received) << r->error;

    // Allowed by policy; whether anything listens there is another matter.
    for (const char* host : {"[::1]", "127.0.0.2", "127.255.255.254"}) {
        auto other = Exchange(
            client, {HttpMethod::Get, Url(test::SilentListener::ClosedPort(), "/", host), {}, ""});
        ASSERT_TRUE(other.has_value()) << host;
        // Only the policy is tested: a refused connection, or an address this system does not
        // route, gives some other error and passes.
        EXPECT_EQ(other->error.find(kPolicyError), std::string::npos)
            << host << ": " << other->error;
    }
}

struct BodyCase {
    std::size_t size;
    bool chunked;
    bool fits;
};

TEST_F(HttpClientTest, BodyCapAbortsWithClearErrorAndNoPartialBody) {
    HttpSettings settings;
    settings.maxBodyBytes = 1000;
    HttpClient capped(settings);
    // The cap is inclusive: 1000 bytes pass and 1001 fail. The sized and chunked cases differ in
    // whether a Content-Length announces the excess beforehand.
    for (const BodyCase& c : {BodyCase{1000, false, true}, BodyCase{1000, true, true},
                              BodyCase{1001, false, false}, BodyCase{5000, true, false}}) {
        SCOPED_TRACE(::testing::Message() << c.size << (c.chunked ? " chunked" : " sized"));
        auto r = Exchange(capped, {HttpMethod::Get,
                                   Url(server.Port(), "/bytes?n=" + std::to_string(c.size) +
                                                          "&chunked=" + (c.chunked ? "1" : "0")),
                                   {},
                                   ""});
        ASSERT_TRUE(r.has_value());
        if (c.fits) {
            ASSERT_TRUE(r->received) << r->error;
            EXPECT_EQ(r->body.size(), c.size);
        } else {
            EXPECT_FALSE(r->received);
            EXPECT_NE(r->error.find("exceeds the limit of 1000 bytes"), std::string::npos)
                << r->error;
            // Status and headers had already arrived when the cap was hit, but the outcome keeps
            // none of them.
            EXPECT_TRUE(r->body.empty());
            EXPECT_TRUE(r->headers.empty());
            EXPECT_EQ(r->statusCode, 0);
        }
    }
}

TEST(HttpClientFailures, ServerThatNeverAnswersTimesOut) {
    SilentListener silent;
    ASSERT_TRUE(silent.Ok());
    HttpSettings settings;
    settings.connectTimeoutSeconds = 1;
    settings.totalTimeoutSeconds = 1;
    HttpClient client(settings);
    auto r = Exchange(client, {HttpMethod::Get, Url(silent.Port(), "/"), {}, ""});
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->received);
    EXPECT_NE(r->error.find("Timeout"), std::string::npos) << r->error;
}

// A peer that closes before its headers end has sent no response, though curl calls the
// transfer complete; a body cut short is curl's own error. Neither may read as an answer.
TEST(HttpClientFailures, RepliesCutShortAreNoResponse) {
    struct Case {
        const char* bytes;
        // An empty string accepts whatever non-empty error the client reports, since that wording
        // is curl's.
        const char* error;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Le", "the connection closed inside the response headers"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", ""},  // curl: a partial file
        {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{\"status\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        RawReplyServer raw([&c](const std::string&) { return std::string(c.bytes); });
        ASSERT_TRUE(raw.Ok());
        HttpClient client;
        auto r = Exchange(client, {HttpMethod::Get, Url(raw.Port(), "/"), {}, ""});
        ASSERT_TRUE(r.has_value());
        EXPECT_FALSE(r->received);
        EXPECT_EQ(r->statusCode, 0);
        EXPECT_TRUE(r->body.empty());
        EXPECT_FALSE(r->error.empty());
        if (*c.error) {
            EXPECT_EQ(r->error, c.error);
        }
    }
}

TEST(HttpClientFailures, ConnectionRefused) {
    HttpClient client;
    auto r = Exchange(client, {HttpMethod::Get, Url(SilentListener::ClosedPort(), "/"), {}, ""});
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->received);
    // Without its first letter the word matches both "Connection" and "connect".
    EXPECT_NE(r->error.find("onnect"), std::string::npos) << r->error;
}

TEST(HttpClientFailures, RequestsRefusedBeforeTheWireFailOnTheNextPump) {
    // The host has to be judged as a whole: 127.0.0.1.example.com begins like a loopback address
    // but is a DNS name, and ::2 is one off ::1. HTTP in capitals is still http and reaches the
    // host rule, while ftp is refused for its scheme though its host is loopback. A CR LF in a
    // header value would start a second header line.
    const std::vector<std::pair<HttpRequest, std::string>> cases = {
        {{HttpMethod::Get, "http://example.com/v3/_ping", {}, ""}, kPolicyError},
        {{HttpMethod::Post, "http://10.0.0.1:8080/x", {}, "{}"}, kPolicyError},
        {{HttpMethod::Get, "http://127.0.0.1.example.com/", {}, ""}, kPolicyError},
        {{HttpMethod::Get, "http://[::2]/", {}, ""}, kPolicyError},
        {{HttpMethod::Get, "HTTP://Example.COM/", {}, ""}, kPolicyError},
        {{HttpMethod::Get, "ftp://127.0.0.1/file", {}, ""}, "unsupported URL scheme"},
        {{HttpMethod::Get, "file:///etc/passwd", {}, ""}, "unsupported URL scheme"},
        {{HttpMethod::Get, "not a url", {}, ""}, "malformed URL"},
        {{HttpMethod::Get, "http://127.0.0.1/", {{"X-Bad", "a\r\nInjected: 1"}}, ""},
         "invalid request header"},
        {{HttpMethod::Get, "http://127.0.0.1/", {{"Bad Name", "v"}}, ""}, "invalid request header"},
    };
    HttpClient client;
    // Sized in advance so that each completion can store by index; i is captured by value because
    // the loop moves on before the completions run.
    std::vector<std::optional<HttpResponse>> outcomes(cases.size());
    std::vector<HttpRequestId> ids;
    for (std::size_t i = 0; i < cases.size(); ++i)
        ids.push_back(
            client.Send(cases[i].first, [&, i](const HttpResponse& r) { outcomes[i] = r; }));

    EXPECT_EQ(client.Pending(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NE(ids[i], HttpClient::kNoRequest);
        EXPECT_FALSE(client.IsDone(ids[i]));
        // A completion inside Send would run before the caller had the id to recognise it by.
        EXPECT_FALSE(outcomes[i].has_value()) << "delivered inside Send";
    }

    client.Pump();
    EXPECT_EQ(client.Pending(), 0u);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first.url);
        EXPECT_TRUE(client.IsDone(ids[i]));
        ASSERT_TRUE(outcomes[i].has_value());
        EXPECT_FALSE(outcomes[i]->received);
        EXPECT_NE(outcomes[i]->error.find(cases[i].second), std::string::npos)
            << outcomes[i]->error;
    }
}

TEST_F(HttpClientTest, CompletionRunsOnlyInsidePumpAndOnce) {
    int calls = 0;
    bool doneInsideCompletion = false;
    // Captured by reference and assigned when Send returns; the completion can read it because it
    // runs later, inside Pump.
    HttpRequestId id = HttpClient::kNoRequest;
    id = client.Send({HttpMethod::Get, Url(server.Port(), "/hello"), {}, ""},
                     [&](const HttpResponse&) {
                         ++calls;
                         doneInsideCompletion = client.IsDone(id);
                     });
    // Let the exchange finish on the wire without pumping deliveries.
    for (int i = 0; i < 50 && calls == 0; ++i) client.WaitForActivity(5);
    // WaitForActivity may move data but must not call completions, so the waits pass with calls
    // still 0.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(PumpUntil(client, [&] { return calls > 0; }));
    EXPECT_TRUE(doneInsideCompletion);
    for (int i = 0; i < 3; ++i) client.Pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client.Pending(), 0u);
}

// A replay's pacing: held exchanges wait for a later pump, the rest go in their rank's order.
TEST(HttpClientDelivery, PacingHoldsAndOrdersDeliveries) {
    HttpClient client;
    std::map<HttpRequestId, long long> ranks;
    std::vector<HttpRequestId> delivered;
    std::vector<int> completed;
    HttpClient::Pacing pacing;
    // A negative rank holds the exchange back; the others are delivered from the lowest rank up.
    // The lambda reads ranks by reference, so later changes to the map take effect without another
    // SetPacing.
    pacing.rank = [&](HttpRequestId id) -> long long {
        auto it = ranks.find(id);
        return it == ranks.end() ? -1 : it->second;
    };
    pacing.delivered = [&](HttpRequestId id) { delivered.push_back(id); };
    client.SetPacing(pacing);
    std::vector<HttpRequestId> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(client.Send({HttpMethod::Get, "not a url", {}, ""},
                                  [&, i](const HttpResponse&) { completed.push_back(i); }));
    // Ids exist only after Send, so the ranks are filled in here. Request 2 has rank 0, request 0
    // has rank 1 and request 1 has none, which gives the order 2, 0 and holds 1.
    ranks = {{ids[2], 0}, {ids[0], 1}};
    client.Pump();
    EXPECT_EQ(completed, (std::vector<int>{2, 0}));
    EXPECT_FALSE(client.IsDone(ids[1])) << "a held exchange was delivered";
    client.Pump();
    EXPECT_EQ(completed.size(), 2u);
    ranks[ids[1]] = 0;
    client.Pump();
    EXPECT_EQ(completed, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(delivered, (std::vector<HttpRequestId>{ids[2], ids[0], ids[1]}));
}

TEST_F(HttpClientTest, PacingWaitsForAnExchangeDueAtThisPump) {
    std::optional<HttpResponse> outcome;
    const HttpRequestId id =
        client.Send({HttpMethod::Get, Url(server.Port(), "/hello?name=x"), {}, ""},
                    [&](const HttpResponse& r) { outcome = r; });
    HttpClient::Pacing pacing;
    pacing.rank = [](HttpRequestId) { return 0LL; };
    // Pump waits for the exchanges listed here. Without the list, a single pump could return
    // before the local server had answered.
    pacing.due = [id] { return std::vector<HttpRequestId>{id}; };
    client.SetPacing(pacing);
    client.Pump();  // one pump, as the frame the session had the answer at
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->body, "hello x");
}

TEST(HttpClientDelivery, RequestSentFromACompletionArrivesOnALaterPump) {
    HttpClient client;
    int firstCalls = 0;
    int secondCalls = 0;
    client.Send({HttpMethod::Get, "http://example.com/a", {}, ""}, [&](const HttpResponse&) {
        ++firstCalls;
        // Sent during a pump, this request waits for a later one, so a completion that keeps
        // sending cannot trap Pump in an endless loop.
        client.Send({HttpMethod::Get, "http://example.com/b", {}, ""},
                    [&](const HttpResponse&) { ++secondCalls; });
    });
    client.Pump();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(client.Pending(), 1u);
    client.Pump();
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(client.Pending(), 0u);
}

TEST(HttpClientDelivery, CancelStopsDeliveryEvenFromAnotherCompletion) {
    HttpClient client;
    int secondCalls = 0;
    HttpRequestId second = HttpClient::kNoRequest;
    // second still holds kNoRequest here and gets its id below, before the pump. Both requests are
    // ready in the same pump, so the cancel must take effect between two deliveries of one batch.
    client.Send({HttpMethod::Get, "http://example.com/a", {}, ""},
                [&](const HttpResponse&) { EXPECT_TRUE(client.Cancel(second)); });
    second = client.Send({HttpMethod::Get, "http://example.com/b", {}, ""},
                         [&](const HttpResponse&) { ++secondCalls; });
    client.Pump();
    client.Pump();
    EXPECT_EQ(secondCalls, 0);
    EXPECT_TRUE(client.IsDone(second));
    // Cancelling a request that is no longer pending reports false.
    EXPECT_FALSE(client.Cancel(second));
    EXPECT_EQ(client.Pending(), 0u);
}

TEST(HttpClientDelivery, CancelInFlightAndDestroyWithRequestsInFlight) {
    SilentListener silent;
    ASSERT_TRUE(silent.Ok());
    // Declared outside the block because the completions refer to it and it is read after the
    // client is gone.
    int calls = 0;
    {
        HttpClient client;
        const HttpRequestId a = client.Send({HttpMethod::Get, Url(silent.Port(), "/a"), {}, ""},
                                            [&](const HttpResponse&) { ++calls; });
        client.Send({HttpMethod::Post, Url(silent.Port(), "/b"), {}, "body"},
                    [&](const HttpResponse&) { ++calls; });
        client.Send({HttpMethod::Get, "http://example.com/", {}, ""},
                    [&](const HttpResponse&) { ++calls; });
        client.Pump();  // the refused one is delivered; the others are on the wire
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(client.Pending(), 2u);
        EXPECT_TRUE(client.Cancel(a));
        EXPECT_TRUE(client.IsDone(a));
        EXPECT_EQ(client.Pending(), 1u);
        // This pump must not deliver the cancelled request. The one to /b is still open when the
        // block destroys the client, which drops it without a completion.
        client.Pump();
    }
    EXPECT_EQ(calls, 1);
}

TEST(HttpClientDelivery, ThrowingCompletionDoesNotStopOthers) {
    HttpClient client;
    int calls = 0;
    client.Send({HttpMethod::Get, "http://example.com/a", {}, ""},
                [](const HttpResponse&) { throw std::runtime_error("caller bug"); });
    client.Send({HttpMethod::Get, "http://example.com/b", {}, ""},
                [&](const HttpResponse&) { ++calls; });
    // The exception from the first completion is absorbed inside Pump, so the second one still
    // runs and the caller of Pump sees nothing.
    EXPECT_NO_THROW(client.Pump());
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace platform
