/*
 * Checks that the client accepts a TLS server only when its certificate is trusted and names the
 * host. The tests start a TlsServer with a certificate for chosen names and call Get with settings
 * that point caBundlePath at that certificate, at a missing file, or leave it at its default.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/http/HttpClient.h"
#include "tests/platform/LocalServer.h"
#include "tests/platform/PumpUntil.h"
#include "tests/platform/TestCertificate.h"

namespace platform {
namespace {

using test::LocalServer;
using test::PumpUntil;
using test::TestCertificate;

void HelloRoute(httplib::Server& s) {
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure hello", "text/plain");
    });
}

// A new client per call keeps the connections and settings of one request from affecting the next.
// If the wait times out, the check fails and a default response is returned.
HttpResponse Get(const HttpSettings& settings, const std::string& url) {
    HttpClient client(settings);
    std::optional<HttpResponse> outcome;
    const HttpRequestId id =
        client.Send({HttpMethod::Get, url, {}, ""}, [&](const HttpResponse& r) { outcome = r; });
    EXPECT_TRUE(PumpUntil(client, [&] { return client.IsDone(id); }));
    return outcome.value_or(HttpResponse{});
}

// cert is declared before server because members are built in that order and the server's
// constructor reads the certificate paths.
struct TlsServer {
    TestCertificate cert;
    LocalServer server;

    explicit TlsServer(const std::string& altNames)
        : cert(altNames),
          server(HelloRoute, std::make_unique<httplib::SSLServer>(cert.CertPath().c_str(),
                                                                  cert.KeyPath().c_str())) {}

    std::string Url(const std::string& host = "127.0.0.1") const {
        return "https://" + host + ":" + std::to_string(server.Port()) + "/hello";
    }
};

TEST(Https, TrustedOnlyWithTheGivenCaBundle) {
    TlsServer tls("DNS:localhost,IP:127.0.0.1");
    ASSERT_TRUE(tls.cert.Ok());
    ASSERT_TRUE(tls.server.Ok());

    HttpSettings trusting;
    trusting.caBundlePath = tls.cert.CertPath();
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const HttpResponse ok = Get(trusting, tls.Url(host));
        ASSERT_TRUE(ok.received) << host << ": " << ok.error;
        EXPECT_EQ(ok.statusCode, 200);
        EXPECT_EQ(ok.body, "secure hello");
    }

    const HttpResponse untrusted = Get(HttpSettings{}, tls.Url());
    EXPECT_FALSE(untrusted.received);
    EXPECT_FALSE(untrusted.error.empty());
}

TEST(Https, HostNameMustMatchTheCertificate) {
    TlsServer tls("DNS:service.example");
    ASSERT_TRUE(tls.cert.Ok());
    ASSERT_TRUE(tls.server.Ok());
    HttpSettings trusting;
    trusting.caBundlePath = tls.cert.CertPath();
    const HttpResponse r = Get(trusting, tls.Url());
    EXPECT_FALSE(r.received);
    EXPECT_FALSE(r.error.empty());
}

TEST(Https, MissingCaBundleFileIsAFailure) {
    TlsServer tls("IP:127.0.0.1");
    ASSERT_TRUE(tls.server.Ok());
    HttpSettings settings;
    // Only the bundle path is wrong here: the certificate names the address requested.
    settings.caBundlePath = tls.cert.CertPath() + ".missing";
    const HttpResponse r = Get(settings, tls.Url());
    EXPECT_FALSE(r.received);
    EXPECT_FALSE(r.error.empty());
}

}  // namespace
}  // namespace platform
