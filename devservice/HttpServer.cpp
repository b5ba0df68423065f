/*
 * Serves HTTP over plain TCP or TLS with one accept thread and one thread per connection. Start
 * opens the listening socket and launches the accept loop, which admits or refuses peers by count.
 * Each admitted connection then handles its requests in turn: head, framing, check, body, handler,
 * reply. The connection list and the counts are shared under one mutex. Stop raises a flag, wakes
 * the accept loop through an event descriptor and joins that thread before the connection threads,
 * so nothing is added while the last ones are being joined.
 */
#include "devservice/HttpServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "devservice/ChunkedDecoder.h"
#include "devservice/ConnectionStream.h"
#include "devservice/RequestHeadParser.h"
#include "engine/core/NumberText.h"

namespace devservice {

namespace {

using Clock = ConnectionStream::Clock;
using Stream = ConnectionStream::Status;

const char* StatusText(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        default:
            return "Unknown";
    }
}

// Deadlines are fixed points in time, so several reads given the same one share a single budget
// instead of restarting it.
Clock::time_point After(double seconds) {
    return Clock::now() + std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A comma-separated header value holds the token (ASCII case ignored).
bool HasToken(std::string_view value, std::string_view token) {
    const std::string lower = LowerAscii(value);
    size_t at = 0;
    // Without a further comma the part runs to the end and `at` becomes size + 1, which ends the
    // loop. "keep-alive, Close" is tried as "keep-alive", then "close"; the token itself must be
    // passed in lower case.
    while (at <= lower.size()) {
        size_t comma = lower.find(',', at);
        if (comma == std::string::npos) comma = lower.size();
        std::string_view part = std::string_view(lower).substr(at, comma - at);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (part == token) return true;
        at = comma + 1;
    }
    return false;
}

// The fallback refusal body, used when no refusal callback is set.
OutgoingReply Plain(int status, std::string text) {
    OutgoingReply r;
    r.status = status;
    r.contentType = "text/plain; charset=UTF-8";
    r.body = std::move(text) + "\n";
    r.close = true;
    return r;
}

std::string AddressText(const sockaddr_storage& a) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    } else if (a.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    }
    return text;
}

}  // namespace

// The descriptors and the TLS context are set before the accept thread starts and cleared after
// all threads are joined, which is why the threads read them without the mutex.
struct HttpServer::Impl {
    Limits limits;
    Callbacks on;

    int listenFd = -1;
    int wakeFd = -1;
    SSL_CTX* tls = nullptr;
    std::thread acceptThread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};

    struct Connection {
        std::thread thread;
        // Set by the connection's own thread once it has nothing left but to wake the accept loop,
        // so joining it then takes hardly any time.
        std::atomic<bool> done{false};
    };
    std::mutex mutex;
    // A list, because each thread keeps a reference to its entry: adding others or splicing the
    // entry into another list does not move it.
    std::list<Connection> connections;
    // Holds open connections only; an address is erased when its count returns to zero, so the map
    // does not grow with every peer ever seen.
    std::map<std::string, size_t> perAddress;
    size_t total = 0;

    void Tell(const std::string& line) {
        if (on.notice) on.notice(line);
    }

    OutgoingReply Refusal(int status, const std::string& reason) const {
        OutgoingReply r = on.refusal ? on.refusal(status, reason) : Plain(status, reason);
        // Forced whatever the callback chose, since a refusal built here ends the connection.
        r.close = true;
        return r;
    }

    void Wake() {
        const std::uint64_t one = 1;
        if (wakeFd >= 0) [[maybe_unused]]
            auto n = ::write(wakeFd, &one, sizeof one);
    }

    // Moves entries out under the mutex but joins them after releasing it. A connection thread
    // takes the same mutex to lower its counts before it ends, so joining under the lock could
    // deadlock. With `all` set, it also waits for connections still being served.
    void Reap(bool all) {
        std::list<Connection> finished;
        {
            std::lock_guard lock(mutex);
            for (auto it = connections.begin(); it != connections.end();) {
                // Taken before the splice, after which `it` belongs to the other list.
                auto next = std::next(it);
                if (all || it->done.load()) finished.splice(finished.end(), connections, it);
                it = next;
            }
        }
        for (auto& c : finished) c.thread.join();
    }

    void AcceptLoop() {
        while (!stopping.load()) {
            // The wait has no timeout; Stop and finishing connections end it by writing to wakeFd.
            pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents != 0) {
                std::uint64_t count = 0;
                // Reading sets the event counter back to zero; otherwise each later poll would
                // return at once.
                [[maybe_unused]] auto n = ::read(wakeFd, &count, sizeof count);
            }
            Reap(false);
            if (stopping.load()) break;
            // The wake may have been only for reaping, with no peer waiting to be accepted.
            if ((fds[0].revents & POLLIN) == 0) continue;
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) continue;
            // Turns off Nagle's delay for small writes. Until the end of this pass the local `on`
            // hides the callbacks member of the same name.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            const std::string address = AddressText(peer);
            // Held until the new entry is complete, so a connection that ends at once waits to
            // lower its counts. The refusal and notice callbacks below also run under this lock.
            std::lock_guard lock(mutex);
            if (total >= limits.maxConnections ||
                perAddress[address] >= limits.maxConnectionsPerAddress) {
                const bool all = total >= limits.maxConnections;
                // Over TLS no handshake has taken place yet, so the peer could not read a plain
                // reply; it just sees the close.
                if (tls == nullptr) {
                    OutgoingReply r = Refusal(503, "TooManyConnections");
                    r.headers.emplace_back("Retry-After", "1");
                    const std::string bytes = Serialize(r, false);
                    // One attempt that does not wait: a slow peer must not hold up the accept
                    // thread.
                    [[maybe_unused]] auto n =
                        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                }
                ::close(fd);
                // The lookup by [] creates a zero entry for an address without connections; this
                // removes it again.
                if (perAddress[address] == 0) perAddress.erase(address);
                Tell("connection from " + address + " refused: " +
                     (all ? "too many connections" : "too many connections from the address"));
                continue;
            }
            ++total;
            ++perAddress[address];
            Connection& c = connections.emplace_back();
            // The descriptor and address are copied because the loop's own variables are gone by
            // the time the thread uses them.
            c.thread = std::thread([this, fd, address, &c] {
                Serve(fd, address);
                {
                    // The counts drop as soon as serving ends, so the place is free for a new peer
                    // even before the thread is joined.
                    std::lock_guard done(mutex);
                    --total;
                    if (--perAddress[address] == 0) perAddress.erase(address);
                }
                // Marked done before the wake, so that the pass it triggers finds this entry and
                // joins it.
                c.done = true;
                Wake();
            });
        }
    }

    bool Send(ConnectionStream& s, const OutgoingReply& r, bool keepAlive) {
        return s.WriteAll(Serialize(r, keepAlive), After(limits.bodySeconds)) == Stream::Ok;
    }

    // Writes a refusal and ends the connection.
    void Refuse(ConnectionStream& s, const OutgoingReply& r) {
        if (Send(s, r, false)) s.CloseGently();
    }
    void Refuse(ConnectionStream& s, const std::string& address, const IncomingRequest& req,
                int status, const std::string& reason) {
        // The method is empty when the head could not be read that far, so the log line shows "-"
        // in its place.
        Tell(address + " " + (req.method.empty() ? std::string("-") : req.method) + " " +
             std::to_string(status) + " " + reason);
        Refuse(s, Refusal(status, reason));
    }

    void Serve(int fd, const std::string& address) {
        ConnectionStream s(fd, tls);
        if (s.Open(After(limits.headSeconds), stopping) != Stream::Ok) return;
        const RequestHeadParser::Limits headLimits{limits.maxHeadBytes, limits.maxHeaderCount};
        // Lives across requests: bytes that arrive beyond the end of one request stay here as the
        // start of the next.
        std::string received;
        while (true) {
            IncomingRequest req;
            req.remoteAddress = address;
            // The head: idle wait until its first byte, then its own deadline.
            auto deadline = After(limits.idleSeconds);
            // Leftover bytes mean the next request has already begun, so the idle wait is skipped
            // and the head deadline applies at once.
            bool started = !received.empty();
            if (started) deadline = After(limits.headSeconds);
            RequestHeadParser::Result head;
            while (true) {
                head = RequestHeadParser::Parse(received, headLimits, req);
                if (head.status != RequestHeadParser::Status::NeedMore) break;
                // Stop can interrupt the idle wait, but once a request has begun the flag that
                // stays false is passed instead.
                const Stream got = s.ReadSome(received, deadline, started ? never : stopping);
                // A timeout in the middle of a head gets a 408; an idle connection that times out
                // is ended without a reply.
                if (got == Stream::TimedOut && started)
                    return Refuse(s, address, req, 408, "RequestHeadTimeout");
                if (got != Stream::Ok) return;
                if (!started) {
                    started = true;
                    deadline = After(limits.headSeconds);
                }
            }
            if (head.status == RequestHeadParser::Status::TooLarge)
                return Refuse(s, address, req, 431, "HeaderFieldsTooLarge");
            if (head.status == RequestHeadParser::Status::Malformed)
                return Refuse(s, address, req, 400, "MalformedRequest");
            received.erase(0, head.headBytes);

            // Framing: one of Content-Length or chunked, never both, never repeated.
            const size_t lengths = req.HeaderCount("content-length");
            const size_t encodings = req.HeaderCount("transfer-encoding");
            bool chunked = false;
            size_t length = 0;
            if (encodings > 0) {
                const auto te = req.Header("transfer-encoding");
                // A lone coding other than chunked, such as gzip, gets 501 as merely unsupported.
                // A repeated header, or one sent together with Content-Length, leaves the body's
                // end ambiguous and gets 400.
                if (lengths > 0 || !te || LowerAscii(*te) != "chunked")
                    return Refuse(s, address, req, encodings == 1 && lengths == 0 ? 501 : 400,
                                  "UnsupportedTransferEncoding");
                chunked = true;
            } else if (lengths > 0) {
                const auto cl = req.Header("content-length");
                if (!cl || cl->empty()) return Refuse(s, address, req, 400, "MalformedRequest");
                const engine::Result<unsigned long> n =
                    engine::NumberText::Parse<unsigned long>(*cl);
                if (!n) return Refuse(s, address, req, 400, "MalformedRequest");
                length = *n;
            }
            const bool hasBody = chunked || length > 0;
            // Runs on the head alone, so a request can be turned down before its body is read. It
            // also comes before the size limit, so its refusal wins over a 413.
            if (on.check) {
                if (auto refusal = on.check(req)) {
                    // Unread body bytes would be taken for the next request: end there.
                    if (hasBody) refusal->close = true;
                    if (refusal->close) return Refuse(s, *refusal);
                    if (!Send(s, *refusal, true)) return;
                    continue;
                }
            }
            if (!chunked && length > limits.maxBodyBytes)
                return Refuse(s, address, req, 413, "PayloadTooLarge");
            if (hasBody) {
                const auto expect = req.Header("expect");
                // The interim reply goes out only if no body byte has arrived, as a client that
                // already sends is not waiting for it. The return below is taken only when that
                // write fails.
                if (expect && LowerAscii(*expect) == "100-continue" && received.empty() &&
                    s.WriteAll("HTTP/1.1 100 Continue\r\n\r\n", After(limits.bodySeconds)) !=
                        Stream::Ok)
                    return;
                const auto bodyDeadline = After(limits.bodySeconds);
                if (chunked) {
                    ChunkedDecoder decoder(limits.maxBodyBytes);
                    while (true) {
                        // Fed before the first read, because the bytes that came along with the
                        // head may already hold the whole body.
                        const auto status = decoder.Feed(received, req.body);
                        if (status == ChunkedDecoder::Status::Done) break;
                        if (status == ChunkedDecoder::Status::TooLarge)
                            return Refuse(s, address, req, 413, "PayloadTooLarge");
                        if (status == ChunkedDecoder::Status::Malformed)
                            return Refuse(s, address, req, 400, "MalformedChunkedBody");
                        const Stream got = s.ReadSome(received, bodyDeadline, never);
                        if (got == Stream::TimedOut)
                            return Refuse(s, address, req, 408, "RequestBodyTimeout");
                        if (got != Stream::Ok) return;
                    }
                } else {
                    // More than the body may be buffered. With a length of 5 and 12 bytes
                    // received, 5 become the body and 7 remain for the next request.
                    while (received.size() < length) {
                        const Stream got = s.ReadSome(received, bodyDeadline, never);
                        if (got == Stream::TimedOut)
                            return Refuse(s, address, req, 408, "RequestBodyTimeout");
                        if (got != Stream::Ok) return;
                    }
                    req.body = received.substr(0, length);
                    received.erase(0, length);
                }
            }
            OutgoingReply reply = on.handler(req);
            const auto connection = req.Header("connection");
            // HTTP/1.1 keeps the connection unless the client says close; otherwise the client
            // must ask for keep-alive. During a stop the current reply is still sent, but it is
            // the last one.
            const bool keepAlive =
                !reply.close && !stopping.load() &&
                (req.minorVersion == 1 ? !(connection && HasToken(*connection, "close"))
                                       : (connection && HasToken(*connection, "keep-alive")));
            if (!Send(s, reply, keepAlive)) return;
            if (!keepAlive) return s.CloseGently();
        }
    }

    // Reads in the middle of a request are not cut short by Stop.
    const std::atomic<bool> never{false};
};

HttpServer::HttpServer(Limits limits, Callbacks callbacks) : impl_(std::make_unique<Impl>()) {
    impl_->limits = limits;
    impl_->on = std::move(callbacks);
}

// The threads must be joined before Impl goes, since they use it and destroying a joinable
// std::thread terminates the process.
HttpServer::~HttpServer() { Stop(); }

engine::Result<int> HttpServer::Start(const std::string& host, int port, const std::string& tlsCert,
                                      const std::string& tlsKey) {
    // Starting again first shuts down the running server and releases its port and descriptors.
    Stop();
    Impl& m = *impl_;
    // Undoes whatever has been set up so far and resets the fields, so a later Start begins clean.
    // It may only be used before the accept thread exists.
    auto failed = [&](const std::string& why) -> engine::Result<int> {
        if (m.listenFd >= 0) ::close(m.listenFd);
        if (m.wakeFd >= 0) ::close(m.wakeFd);
        if (m.tls != nullptr) SSL_CTX_free(m.tls);
        m.listenFd = m.wakeFd = -1;
        m.tls = nullptr;
        return engine::Status::Failure(why);
    };
    // Either path alone turns TLS on, so a forgotten certificate or key ends in a failure rather
    // than in serving plain text.
    if (!tlsCert.empty() || !tlsKey.empty()) {
        m.tls = SSL_CTX_new(TLS_server_method());
        if (m.tls == nullptr || SSL_CTX_set_min_proto_version(m.tls, TLS1_2_VERSION) != 1 ||
            SSL_CTX_use_certificate_chain_file(m.tls, tlsCert.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m.tls, tlsKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(m.tls) != 1)
            return failed("cannot load the TLS certificate or key");
        // Lets a write finish in part and be retried from a different buffer address, as suits
        // non-blocking sockets.
        SSL_CTX_set_mode(m.tls,
                         SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) !=
            0 ||
        found == nullptr)
        return failed("cannot listen on " + host + ":" + service + ": unknown address");
    int fd = -1;
    // Takes the first address that can be both bound and listened on; the rest are not tried.
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) return failed("cannot listen on " + host + ":" + service);
    m.listenFd = fd;
    // Port 0 lets the system choose, so the real port is read back and returned to the caller.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return failed("cannot read the bound port");
    const int boundPort = bound.ss_family == AF_INET6
                              ? ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port)
                              : ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    m.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m.wakeFd < 0) return failed("no event descriptor");
    // Reset before the thread starts: after an earlier Stop the flag is still true and the loop
    // would end at once.
    m.stopping = false;
    m.running = true;
    m.acceptThread = std::thread([&m] { m.AcceptLoop(); });
    return boundPort;
}

// Does nothing if the server was not started or has already been stopped. It must not be called
// from a handler or another callback, because it joins the threads they run on.
void HttpServer::Stop() {
    Impl& m = *impl_;
    if (!m.acceptThread.joinable()) return;
    m.stopping = true;
    m.Wake();
    m.acceptThread.join();
    // Waits for requests in progress. The descriptors are closed only afterwards, because ending
    // connections still write to wakeFd.
    m.Reap(true);
    ::close(m.listenFd);
    ::close(m.wakeFd);
    m.listenFd = m.wakeFd = -1;
    if (m.tls != nullptr) SSL_CTX_free(m.tls);
    m.tls = nullptr;
    m.running = false;
}

bool HttpServer::Running() const { return impl_->running.load(); }

// Content-Length and Connection are written here from the body and the flag, so the reply's own
// headers should not carry them.
std::string HttpServer::Serialize(const OutgoingReply& reply, bool keepAlive) {
    std::string out;
    out.reserve(reply.body.size() + 256);
    out += "HTTP/1.1 ";
    out += std::to_string(reply.status);
    out += ' ';
    out += StatusText(reply.status);
    out += "\r\n";
    if (!reply.contentType.empty()) out += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    out += reply.body;
    return out;
}

}  // namespace devservice
