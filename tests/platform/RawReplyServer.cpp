/*
 * Serves scripted raw bytes over loopback TCP. One thread accepts connections and gives each its
 * own worker, which reads a request, counts its path, asks the responder and then writes the reply
 * or stays silent. The loops wait in short polls so that they can notice the stop flag, which the
 * destructor sets before joining the threads. One mutex guards the counts and the worker list;
 * another lets responders run one at a time.
 */
#include "tests/platform/RawReplyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace platform::test {

namespace {

// Longest single poll, and so about how long an idle loop takes to notice the stop flag.
constexpr int kPollMilliseconds = 20;

// The unsigned char parameter matters: tolower is undefined for negative values other than EOF,
// which a plain char could produce.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Header names ignore case, so the search runs on a lower-cased copy. The leading \r\n in the key
// ties the match to the start of a line, so "X-Content-Length:" is not taken for it. strtoul skips
// the space after the colon and stops at the line end. No such header counts as no body.
size_t ContentLength(const std::string& head) {
    const std::string lower = Lower(head);
    const std::string key = "\r\ncontent-length:";
    const size_t at = lower.find(key);
    if (at == std::string::npos) return 0;
    return std::strtoul(lower.c_str() + at + key.size(), nullptr, 10);
}

}  // namespace

RawReplyServer::RawReplyServer(Responder responder) : responder_(std::move(responder)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname
    // reads it back.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::listen(listenFd_, 16) != 0) {
        ::close(listenFd_);
        // Keeps the destructor from closing the same descriptor again.
        listenFd_ = -1;
        return;
    }
    port_ = ntohs(addr.sin_port);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

RawReplyServer::~RawReplyServer() {
    // Must come before the joins, since the accept loop ends only when it sees the flag.
    stop_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    // The accept thread is gone, so the list no longer grows.
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    if (listenFd_ >= 0) ::close(listenFd_);
}

// Uses find, not operator[], so asking about an unseen path adds no entry.
size_t RawReplyServer::Count(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

// The length is the body's size in bytes: a body of {} gives Content-Length: 2.
std::string RawReplyServer::Response(int status, std::string_view body) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " Scripted\r\n";
    out += "Content-Type: application/json\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    return out;
}

void RawReplyServer::AcceptLoop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // A time-out and a poll error both go back to the stop check.
        if (::poll(&p, 1, kPollMilliseconds) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        // The worker owns fd and closes it whichever way Serve returns.
        workers_.emplace_back([this, fd] {
            Serve(fd);
            ::close(fd);
        });
    }
}

// Gives false if the client closes before the request is complete. A stop that arrives after the
// head but during the body still yields the path.
bool RawReplyServer::ReadRequest(int fd, std::string& path) {
    std::string data;
    size_t headEnd = std::string::npos;
    size_t want = 0;
    char buffer[16384];
    while (!stop_) {
        if (headEnd != std::string::npos && data.size() >= want) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMilliseconds) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.append(buffer, static_cast<size_t>(n));
        if (headEnd == std::string::npos) {
            // Searches everything received so far, so a blank line split across two reads is still
            // found.
            headEnd = data.find("\r\n\r\n");
            // A head ending at offset 60 with a length of 5 needs 60 + 4 + 5 = 69 bytes in all.
            if (headEnd != std::string::npos)
                want = headEnd + 4 + ContentLength(data.substr(0, headEnd + 2));
        }
    }
    if (headEnd == std::string::npos) return false;
    // "GET /v3/_ping?x=1 HTTP/1.1"
    const size_t start = data.find(' ');
    // If no space was found, start + 1 wraps to 0 and this search fails too, so the check below
    // covers both.
    const size_t end = data.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) return false;
    path = data.substr(start + 1, end - start - 1);
    if (const size_t q = path.find('?'); q != std::string::npos) path.erase(q);
    return true;
}

void RawReplyServer::WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty() && !stop_) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kPollMilliseconds) <= 0) continue;
        // Without MSG_NOSIGNAL, writing to a connection the client has closed could raise SIGPIPE
        // and end the test process.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;  // the client has gone
        // send may take only part of the bytes; the rest goes out on the next round.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void RawReplyServer::Serve(int fd) {
    std::string path;
    if (!ReadRequest(fd, path)) return;
    std::optional<std::string> reply;
    {
        std::lock_guard lock(mutex_);
        // Counted before the responder runs, so requests that are met with silence count as well.
        ++counts_[path];
    }
    {
        // mutex_ is already released here, so a responder can call Count without a deadlock.
        std::lock_guard lock(responderMutex_);
        reply = responder_(path);
    }
    if (reply) {
        WriteAll(fd, *reply);
        return;
    }
    // Silent: hold the line until the client gives up or the server goes.
    char buffer[4096];
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMilliseconds) <= 0) continue;
        // What arrives is thrown away; zero or an error means the connection is over.
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
    }
}

}  // namespace platform::test
