#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "devservice/IncomingRequest.h"
#include "devservice/OutgoingReply.h"
#include "engine/core/Result.h"

namespace devservice {

// The service's HTTP/1.1 listener: a thread per connection under caps on connections (in all
// and per address), deadlines on every read, caps on head and body, a check of each request's
// head before a byte of its body is read, and each reply written in one piece with Nagle off.
class HttpServer {
  public:
    struct Limits {
        size_t maxBodyBytes = 1024 * 1024;
        size_t maxHeadBytes = 16 * 1024;
        size_t maxHeaderCount = 64;
        size_t maxConnections = 512;
        size_t maxConnectionsPerAddress = 64;
        // From a request's first byte to the end of its head.
        double headSeconds = 10;
        // From the end of the head to the end of the body.
        double bodySeconds = 30;
        // Wait for the next request on a kept-alive connection.
        double idleSeconds = 5;
    };

    using HeadCheck = std::function<std::optional<OutgoingReply>(const IncomingRequest&)>;
    using Handler = std::function<OutgoingReply(const IncomingRequest&)>;
    struct Callbacks {
        // Runs on the head alone; a reply refuses the request without reading its body.
        HeadCheck check;
        Handler handler;
        // The reply for a request the connection layer refuses itself (400, 408, 413, 431,
        // 501, 503); null answers in plain text.
        std::function<OutgoingReply(int status, const std::string& reason)> refusal;
        // One line for each such refusal, for the log.
        std::function<void(const std::string&)> notice;
    };

    HttpServer(Limits limits, Callbacks callbacks);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Both paths set: TLS with that PEM chain and key. Returns the bound port (0 picks one).
    engine::Result<int> Start(const std::string& host, int port, const std::string& tlsCert,
                              const std::string& tlsKey);
    // Stops accepting, lets requests under way finish, closes idle connections.
    void Stop();
    bool Running() const;

    // The reply bytes exactly as written, for tests of the framing.
    static std::string Serialize(const OutgoingReply& reply, bool keepAlive);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace devservice
