#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace devservice::test {

// A bare TCP connection to 127.0.0.1, for requests no well-behaved client would send.
class RawConnection {
  public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return fd_ >= 0; }
    // False once the peer has closed or reset.
    bool Send(std::string_view bytes);
    // What arrives until the peer closes, the text holds a whole reply (head and
    // Content-Length body), or the wait ends.
    std::string ReadReply(std::chrono::milliseconds wait = std::chrono::seconds(5));
    // The status code of a reply text, or 0.
    static int Status(const std::string& reply);
    // True when the peer has closed the connection (reads end) within the wait.
    bool ClosedWithin(std::chrono::milliseconds wait);

  private:
    int fd_ = -1;
};

// Resident memory of this process, in bytes (0 when unknown).
long long ResidentBytes();

}  // namespace devservice::test
