#pragma once

namespace platform::test {

// A loopback socket that listens but never accepts: connections complete in the kernel's
// backlog and then hear nothing, like a server that hangs.
class SilentListener {
  public:
    SilentListener();
    ~SilentListener();

    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    bool Ok() const { return port_ > 0; }
    int Port() const { return port_; }

    // A loopback port with nothing listening on it (bound once, then released).
    static int ClosedPort();

  private:
    int fd_ = -1;
    int port_ = -1;
};

}  // namespace platform::test
