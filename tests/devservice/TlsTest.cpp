/*
 * Checks the service over HTTPS: a client that knows the certificate gets its answer, one that
 * does not gets none, and a missing certificate file stops the start.
 */
#include <gtest/gtest.h>

#include "tests/devservice/ServiceFixture.h"
#include "tests/platform/TestCertificate.h"

namespace devservice::test {

namespace {

using platform::HttpMethod;

class Tls : public ServiceFixture {};

TEST_F(Tls, ServesHttpsThatTheClientVerifiesAgainstTheCa) {
    platform::test::TestCertificate cert("DNS:localhost,IP:127.0.0.1");
    ASSERT_TRUE(cert.Ok());
    settings.tlsCertPath = cert.CertPath();
    settings.tlsKeyPath = cert.KeyPath();
    // SetUp started a plain HTTP server; the certificate counts from this restart on.
    ASSERT_TRUE(StartServer());
    ASSERT_EQ(server->BaseUrl().rfind("https://127.0.0.1:", 0), 0u) << server->BaseUrl();

    platform::HttpSettings trusting;
    // The server's own certificate serves as the CA bundle, so the client trusts exactly this
    // server.
    trusting.caBundlePath = cert.CertPath();
    const Reply ok = Send({HttpMethod::Get, "/v3/_ping"}, trusting);
    ASSERT_TRUE(ok.http.received) << ok.http.error;
    EXPECT_TRUE(ok.Success());

    const Reply untrusted = Send({HttpMethod::Get, "/v3/_ping"});
    EXPECT_FALSE(untrusted.http.received);
}

TEST_F(Tls, AnUnreadableCertificateIsAStartError) {
    settings.tlsCertPath = dir.File("missing-cert.pem");
    settings.tlsKeyPath = dir.File("missing-key.pem");
    // Started by hand because StartServer would record the expected error as a test failure.
    server = std::make_unique<ServiceServer>(settings);
    const auto started = server->Start(0);
    EXPECT_FALSE(started);
    EXPECT_FALSE(started.Error().empty());
}

}  // namespace
}  // namespace devservice::test
