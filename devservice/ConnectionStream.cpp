/*
 * Moves bytes over one accepted socket, with or without TLS, and gives up at a deadline. ReadSome
 * and WriteAll try the call first and turn to Wait only when the socket has nothing to give or no
 * room, so bytes already there cost no poll. Open comes first, CloseGently last, and the
 * destructor then closes the socket. The TLS calls depend on the socket itself being non-blocking,
 * while the plain ones ask for that on each call.
 */
#include "devservice/ConnectionStream.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace devservice {

namespace {

// Waits are cut into slices so a stopping server is noticed.
constexpr int kSliceMs = 100;

}  // namespace

ConnectionStream::ConnectionStream(int fd, SSL_CTX* tls) : fd_(fd) {
    if (tls != nullptr) {
        ssl_ = SSL_new(tls);
        if (ssl_ != nullptr) SSL_set_fd(ssl_, fd_);
    }
}

ConnectionStream::~ConnectionStream() {
    // SSL_set_fd leaves the descriptor with this class, so SSL_free does not close it and the
    // close below does.
    if (ssl_ != nullptr) SSL_free(ssl_);
    ::close(fd_);
}

ConnectionStream::Status ConnectionStream::Wait(short events, Clock::time_point deadline,
                                                const std::atomic<bool>* stop) {
    while (true) {
        if (stop != nullptr && stop->load()) return Status::Stopped;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Status::TimedOut;
        pollfd p{fd_, events, 0};
        // With 250 ms left the polls last up to 100, 100 and 50 ms, and stop is looked at before
        // each.
        const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
        // poll also reports an error or a hang-up as ready, so Ok means that the call is worth
        // trying again, not that it will succeed.
        if (rc > 0) return Status::Ok;
        if (rc < 0 && errno != EINTR) return Status::Failed;
    }
}

ConnectionStream::Status ConnectionStream::Open(Clock::time_point deadline,
                                                const std::atomic<bool>& stop) {
    if (ssl_ == nullptr) return Status::Ok;
    while (true) {
        // SSL_get_error looks at this thread's error queue, so an entry left by an earlier call
        // must go or it would be taken for a failure of this one.
        ERR_clear_error();
        const int rc = SSL_accept(ssl_);
        if (rc == 1) return Status::Ok;
        const int e = SSL_get_error(ssl_, rc);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return Status::Failed;
        const Status w = Wait(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline, &stop);
        if (w != Status::Ok) return w;
    }
}

ConnectionStream::Status ConnectionStream::ReadSome(std::string& into, Clock::time_point deadline,
                                                    const std::atomic<bool>& stop) {
    char buffer[16 * 1024];
    while (true) {
        if (ssl_ != nullptr) {
            ERR_clear_error();
            const int n = SSL_read(ssl_, buffer, sizeof buffer);
            if (n > 0) {
                into.append(buffer, static_cast<size_t>(n));
                return Status::Ok;
            }
            const int e = SSL_get_error(ssl_, n);
            if (e == SSL_ERROR_ZERO_RETURN) return Status::Closed;
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return Status::Closed;
            // A TLS read can need the socket writable, so the wait follows what OpenSSL asks for
            // and not the direction of the call.
            const Status w = Wait(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline, &stop);
            if (w != Status::Ok) return w;
            continue;
        }
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            return Status::Ok;
        }
        if (n == 0) return Status::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Status::Closed;
        const Status w = Wait(POLLIN, deadline, &stop);
        if (w != Status::Ok) return w;
    }
}

ConnectionStream::Status ConnectionStream::WriteAll(std::string_view bytes,
                                                    Clock::time_point deadline) {
    while (!bytes.empty()) {
        if (ssl_ != nullptr) {
            ERR_clear_error();
            // After a wait bytes is unchanged, so the retry passes the same pointer and length, as
            // OpenSSL expects by default. The cap keeps the length within int.
            const int n = SSL_write(ssl_, bytes.data(),
                                    static_cast<int>(std::min<size_t>(bytes.size(), 1 << 30)));
            if (n > 0) {
                bytes.remove_prefix(static_cast<size_t>(n));
                continue;
            }
            const int e = SSL_get_error(ssl_, n);
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return Status::Failed;
            // No stop flag here: a stopping server still finishes its reply, up to the deadline.
            const Status w = Wait(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline, nullptr);
            if (w != Status::Ok) return w;
            continue;
        }
        // Without MSG_NOSIGNAL, writing to a closed peer raises SIGPIPE, which ends the process by
        // default.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Status::Failed;
        const Status w = Wait(POLLOUT, deadline, nullptr);
        if (w != Status::Ok) return w;
    }
    return Status::Ok;
}

void ConnectionStream::CloseGently() {
    if (ssl_ != nullptr) SSL_shutdown(ssl_);
    ::shutdown(fd_, SHUT_WR);
    // Bounded in time and bytes: a peer still streaming a refused body gets a reset after.
    const auto deadline = Clock::now() + std::chrono::milliseconds(500);
    size_t discarded = 0;
    char buffer[16 * 1024];
    // The bytes are dropped unread, so the raw socket is drained even under TLS.
    while (discarded < 4 * 1024 * 1024 && Wait(POLLIN, deadline, nullptr) == Status::Ok) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            break;
        }
        discarded += static_cast<size_t>(n);
    }
}

}  // namespace devservice
