#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform::test {

// A loopback server that reads each request whole and then writes exactly the bytes its
// responder gives, byte for byte, and closes: cut bodies, broken headers, anything. A responder
// that gives nothing keeps the connection open in silence until the server goes.
class RawReplyServer {
  public:
    // Called with the request's path (no query); one request per connection.
    using Responder = std::function<std::optional<std::string>(const std::string& path)>;

    explicit RawReplyServer(Responder responder);
    ~RawReplyServer();

    RawReplyServer(const RawReplyServer&) = delete;
    RawReplyServer& operator=(const RawReplyServer&) = delete;

    bool Ok() const { return port_ > 0; }
    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Requests seen for the path so far.
    size_t Count(const std::string& path) const;

    // A whole, well-formed response that closes the connection.
    static std::string Response(int status, std::string_view body);

  private:
    void AcceptLoop();
    void Serve(int fd);
    bool ReadRequest(int fd, std::string& path);
    void WriteAll(int fd, std::string_view bytes);

    Responder responder_;
    int listenFd_ = -1;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    std::thread acceptThread_;
    std::mutex responderMutex_;  // responders need no locking of their own
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::map<std::string, size_t> counts_;
};

}  // namespace platform::test
