#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "devservice/ServiceServer.h"
#include "platform/UtcClock.h"
#include "platform/http/HttpClient.h"

namespace devservice::test {

// A clock the test moves while the server's threads read it.
class SharedClock final : public platform::UtcClock {
  public:
    platform::UtcTime Now() const override { return {seconds.load(), 0}; }
    std::atomic<std::int64_t> seconds{1'800'000'000};
};

// A fresh temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& text);

// One exchange as the app sends it: signed with RequestSignature over the same texts.
struct Call {
    Call(platform::HttpMethod m, std::string p, std::string q = {}, std::string b = {})
        : method(m), path(std::move(p)), query(std::move(q)), body(std::move(b)) {}

    platform::HttpMethod method = platform::HttpMethod::Get;
    std::string path;
    std::string query;
    std::string body;
    // Overrides for forging: the signing secret, the timestamp, or the whole header.
    std::optional<std::string> secret;
    std::optional<std::int64_t> timestamp;
    std::optional<std::string> authorization;
    std::string clientId = "app-1";
    std::vector<platform::HttpHeader> extraHeaders;
};

struct Reply {
    platform::HttpResponse http;
    nlohmann::json envelope;  // discarded when the body is not JSON

    std::string Message() const;
    bool Success() const;
};

// A running local service on 127.0.0.1 with one client, a captured request log and a clock
// under the test's control.
class ServiceFixture : public ::testing::Test {
  public:
    // With WASP_TEST_STORE=postgresql every test runs on a fresh PostgreSQL database of a
    // server the test process starts itself; otherwise on a SQLite file.
    static bool OnPostgres();

  protected:
    static constexpr const char* kClientId = "app-1";
    static constexpr const char* kSecret = "client-secret-Zq81";

    void SetUp() override;
    void TearDown() override;

    // Starts the server with the settings as they stand; false on failure.
    bool StartServer();
    Reply Send(const Call& call, const platform::HttpSettings& http = {});
    // The signed request the app would send for the call.
    platform::HttpRequest Build(const std::string& baseUrl, const Call& call) const;
    // All at once on one client; the replies in call order.
    std::vector<Reply> SendTogether(const std::vector<Call>& calls);
    Reply SendTo(const std::string& baseUrl, const Call& call,
                 const platform::HttpSettings& http = {});
    // Adds a user through the admin command; returns its id.
    std::string AddUser(const std::string& email, const std::string& password,
                        const std::vector<std::string>& extra = {});
    std::vector<std::string> LogLines();
    // The server logs a request after answering it, so a test waits (bounded) for its line.
    std::vector<std::string> LogLinesOnceThereAre(size_t count);
    std::int64_t Now() const { return clock->seconds.load(); }

    TempDir dir;
    std::shared_ptr<SharedClock> clock = std::make_shared<SharedClock>();
    ServiceServer::Settings settings;
    std::unique_ptr<ServiceServer> server;

  private:
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

}  // namespace devservice::test
