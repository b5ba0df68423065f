#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace devservice {

// One accepted socket, plain or TLS, read and written against deadlines so a slow or silent
// peer holds nothing past its time. Owns the socket.
class ConnectionStream {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Status { Ok, Closed, TimedOut, Stopped, Failed };

    // tls null: plain TCP.
    ConnectionStream(int fd, SSL_CTX* tls);
    ~ConnectionStream();
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;

    // The TLS handshake (nothing for plain TCP).
    Status Open(Clock::time_point deadline, const std::atomic<bool>& stop);
    // Appends what arrives (at least one byte on Ok). `stop` ends a wait early.
    Status ReadSome(std::string& into, Clock::time_point deadline, const std::atomic<bool>& stop);
    // All of `bytes`, in as few writes as the socket takes.
    Status WriteAll(std::string_view bytes, Clock::time_point deadline);
    // Ends the exchange so a reply already written is not destroyed by a reset: stops sending,
    // then discards what the peer still sends for a short while.
    void CloseGently();

  private:
    Status Wait(short events, Clock::time_point deadline, const std::atomic<bool>* stop);

    int fd_;
    SSL* ssl_ = nullptr;
};

}  // namespace devservice
