/*
 * Speaks to a local server at socket level, so that a test chooses the exact bytes it sends and
 * sees when the peer hangs up. The constructor connects, Send writes raw text, ReadReply gathers
 * one reply and Status picks the code out of it. Callers look at Connected() first: a failed
 * connect leaves fd_ at -1, and there is then nothing to send to or read from.
 */
#include "tests/devservice/RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace devservice::test {

RawConnection::RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // The kernel may take only part of the bytes, so the rest goes round again. MSG_NOSIGNAL
        // turns a write to a closed peer into an error instead of a SIGPIPE that would end the
        // test process.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

namespace {

// Whole means the head's blank line plus the announced body: with the blank line at 100 and a
// length of 20, 124 bytes. A length found beyond the head is body text and is ignored; without one
// the head alone is enough.
bool WholeReply(const std::string& text) {
    const size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    const size_t at = text.find("Content-Length: ");
    if (at == std::string::npos || at > end) return true;
    const long long length = std::atoll(text.c_str() + at + 16);
    return text.size() >= end + 4 + static_cast<size_t>(length);
}

}  // namespace

std::string RawConnection::ReadReply(std::chrono::milliseconds wait) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    while (!WholeReply(text)) {
        // Worked out anew each round, so a peer that trickles bytes cannot stretch the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

int RawConnection::Status(const std::string& reply) {
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12) return 0;
    // The code follows nine characters: "HTTP/1.1 401 Unauthorized" gives 401, as atoi stops at
    // the blank.
    return std::atoi(reply.c_str() + 9);
}

bool RawConnection::ClosedWithin(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative result an error such as a reset; both count as
        // closed. Bytes that still arrive are dropped.
        if (n <= 0) return true;
    }
}

long long ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    long long pages = 0, resident = 0;
    if (!(in >> pages >> resident)) return 0;
    return resident * ::sysconf(_SC_PAGESIZE);
}

}  // namespace devservice::test
