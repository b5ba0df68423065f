/*
 * Binds loopback sockets to ports the kernel picks, either to hold one listening without accepting
 * or to learn a port number and release it at once.
 */
#include "tests/platform/SilentListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::test {

namespace {

// The caller owns the returned descriptor. On failure the result is -1 and `port` keeps its old
// value.
int BindLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

SilentListener::SilentListener() {
    int port = -1;
    fd_ = BindLoopback(port);
    // port_ is set only once listen succeeds; if it fails, Ok() stays false and the destructor
    // still closes the socket.
    if (fd_ >= 0 && ::listen(fd_, 16) == 0) port_ = port;
}

SilentListener::~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
}

int SilentListener::ClosedPort() {
    int port = -1;
    const int fd = BindLoopback(port);
    if (fd < 0) return -1;
    ::close(fd);
    return port;
}

}  // namespace platform::test
