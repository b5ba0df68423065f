// Load on a running waspparty-service: signed event-batch uploads from many clients, each on
// its own kept-alive connection, spread over one or more service addresses. Prints batches and
// events per second and the latency of an upload (p50, p99, max).
//
//   load_service --url http://127.0.0.1:PORT [--url ...] --client ID --client-secret-file F
//                [--clients 64] [--batches 4000] [--events 20] [--rate BATCHES_PER_SECOND]
//
// With --rate the uploads follow a fixed schedule (open loop) and each latency counts from the
// moment its upload was due, so a stalled server shows in the figures instead of slowing the
// load down.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/NumberText.h"
#include "wire/RequestSignature.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Target {
    std::string host;
    int port = 0;
};

bool ParseUrl(const std::string& url, Target& out) {
    const std::string prefix = "http://";
    if (url.rfind(prefix, 0) != 0) return false;
    const std::string rest = url.substr(prefix.size());
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    out.host = rest.substr(0, colon);
    out.port = engine::NumberText::Parse<int>(rest.substr(colon + 1)).ValueOr(0);
    return out.port > 0 && out.port <= 65535;
}

// Returns a connected socket that the caller has to close, or -1 for any failure, whether in the
// lookup, the socket or the connection.
int Connect(const Target& t) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(t.host.c_str(), std::to_string(t.port).c_str(), &hints, &found) != 0)
        return -1;
    int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd >= 0) {
        // Without this the kernel may hold back small segments while it waits for an
        // acknowledgement, and that wait would be counted as server latency.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

// One reply's status, read whole from a kept-alive connection; 0 when the connection failed.
int ReadReply(int fd, std::string& buffer) {
    // The buffer belongs to the connection, not to the call: bytes received past this reply stay
    // in it for the next one.
    char chunk[16 * 1024];
    while (true) {
        const size_t end = buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t length = 0;
            const size_t at = buffer.find("Content-Length: ");
            // Only a match before the blank line counts, so the same text inside a body is not
            // taken for the header. The 16 skips the header name, colon and space; without the
            // header the body length is 0.
            if (at != std::string::npos && at < end)
                length = std::strtoul(buffer.c_str() + at + 16, nullptr, 10);
            // The 4 is the blank line itself: with the headers ending at 100 and a body of 20, the
            // reply is whole at 124 bytes.
            if (buffer.size() >= end + 4 + length) {
                // The status follows the nine characters of "HTTP/1.1 ".
                const int status = std::atoi(buffer.c_str() + 9);
                buffer.erase(0, end + 4 + length);
                return status;
            }
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        // Zero means the peer closed the connection and a negative value is an error; either way
        // the reply can't be completed.
        if (n <= 0) return 0;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

// A batch as one session sends it: its start, then plain events, each batch its own session
// (one shared session would make every batch contend for the same summary row).
std::string Batch(int events, long long serial) {
    // The serial goes into the last group, so batches with different serials get different
    // sessions.
    char session[40];
    std::snprintf(session, sizeof session, "1f0c2a9e-6b3d-4c1e-9a77-%012llx", serial);
    nlohmann::ordered_json batch = nlohmann::ordered_json::array();
    for (int i = 0; i < events; ++i) {
        nlohmann::ordered_json e;
        e["deviceToken"] = nullptr;
        e["eventType"] = i == 0 ? 5 : 10;
        e["sessionGuid"] = session;
        e["appId"] = nullptr;
        e["installationGuid"] = nullptr;
        e["userGuid"] = nullptr;
        e["advGuid"] = "";
        e["googleCID"] = nullptr;
        // The serial and the event's index together tell apart the events of a run.
        e["param1"] = "load-" + std::to_string(serial);
        e["param2"] = std::to_string(i);
        for (int p = 3; p <= 10; ++p) e["param" + std::to_string(p)] = nullptr;
        e["createdAt"] = "2026-12-24T20:00:00.000Z";
        batch.push_back(std::move(e));
    }
    return batch.dump();
}

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    // For 4000 values and p = 0.99 the index is 3960; the minimum keeps p = 1 inside the array.
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    // Puts only the wanted element in its sorted place, which is cheaper than a full sort but
    // leaves the caller's vector reordered.
    std::nth_element(v.begin(), v.begin() + static_cast<long>(i), v.end());
    return v[i];
}

// An option's number; a bad one is named on stderr.
template <class T>
bool OptionNumber(const std::string& option, const std::string& text, T& out) {
    // T comes from the type of out, so each option is parsed as the type of the variable it fills;
    // on failure that variable keeps its old value.
    const engine::Result<T> n = engine::NumberText::Parse<T>(text);
    if (!n) {
        std::fprintf(stderr, "load_service: %s: %s\n", option.c_str(), n.Error().c_str());
        return false;
    }
    out = *n;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Target> targets;
    std::string clientId, secretFile;
    int clients = 64, events = 20;
    long long batches = 4000;
    double rate = 0;
    // Options come as pairs of name and value, hence the step of two.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--url") {
            Target t;
            if (!ParseUrl(v, t)) {
                std::fprintf(stderr, "load_service: --url wants http://HOST:PORT, not %s\n",
                             v.c_str());
                return 2;
            }
            targets.push_back(t);
        } else if (a == "--client") {
            clientId = v;
        } else if (a == "--client-secret-file") {
            secretFile = v;
        } else if (a == "--clients") {
            if (!OptionNumber(a, v, clients)) return 2;
            // Zero or a negative number becomes 1, as without a client thread nothing would be
            // uploaded.
            clients = std::max(1, clients);
        } else if (a == "--batches") {
            if (!OptionNumber(a, v, batches)) return 2;
            batches = std::max(1LL, batches);
        } else if (a == "--events") {
            if (!OptionNumber(a, v, events)) return 2;
            events = std::max(1, events);
        } else if (a == "--rate") {
            if (!OptionNumber(a, v, rate)) return 2;
        } else {
            std::fprintf(stderr, "load_service: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    std::string secret;
    // Takes the first line without its line break. A file that can't be opened leaves the secret
    // empty, which the check below turns into the usage text.
    std::getline(std::ifstream(secretFile), secret);
    if (targets.empty() || clientId.empty() || secret.empty()) {
        std::fprintf(stderr,
                     "usage: load_service --url http://HOST:PORT [--url ...] --client ID "
                     "--client-secret-file F [--clients N] [--batches N] [--events N] "
                     "[--rate BATCHES_PER_SECOND]\n");
        return 2;
    }
    // Distinct bodies in every run, so no upload is a duplicate of an earlier run's.
    const long long runSerial = static_cast<long long>(std::time(nullptr)) * 1'000'000;

    // Hands out batch numbers: each number goes to exactly one thread, so fast connections take
    // more of the work than slow ones.
    std::atomic<long long> next{0};
    std::atomic<long long> failed{0};
    std::mutex mutex;
    std::vector<double> latenciesMs;
    latenciesMs.reserve(static_cast<size_t>(batches));
    // Set a little ahead so that threads can be created and connected before the measured time
    // begins.
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(50);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // Clients are dealt out in turn: 64 clients over 3 targets make 22, 21 and 21
            // connections.
            const Target& target = targets[static_cast<size_t>(c) % targets.size()];
            int fd = Connect(target);
            std::string buffer;
            // Each thread collects its own latencies and merges them once at the end, so no lock
            // is taken between uploads.
            std::vector<double> mine;
            std::this_thread::sleep_until(start);
            while (true) {
                const long long n = next.fetch_add(1);
                if (n >= batches) break;
                Clock::time_point due = Clock::now();
                if (rate > 0) {
                    // Batch n is due n / rate seconds after the start: at 200 a second, batch 100
                    // is due after 500000 microseconds. If that has already passed, the sleep
                    // returns at once.
                    due = start + std::chrono::microseconds(
                                      static_cast<long long>(static_cast<double>(n) * 1e6 / rate));
                    std::this_thread::sleep_until(due);
                }
                // The time-based run serial grows by a million a second, so runs started in
                // different seconds don't share serials as long as each has at most a million
                // batches.
                const std::string body = Batch(events, runSerial + n);
                // The body, verb and path signed here must match those in the request text below;
                // change them together.
                wire::RequestSignature::Inputs in;
                in.clientId = clientId;
                in.clientSecret = secret;
                in.body = body;
                in.verb = "POST";
                in.path = "/v3/events/batch";
                in.timestamp = static_cast<std::int32_t>(std::time(nullptr));
                const std::string request =
                    "POST /v3/events/batch HTTP/1.1\r\nHost: " + target.host +
                    "\r\nContent-Type: application/json; charset=UTF-8\r\nAuthorization: " +
                    wire::RequestSignature::AuthHeader(in) +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
                int status = 0;
                // A server may close an idle kept-alive connection, so a failed exchange gets one
                // more try on a new one, with the same signed bytes. Any status that was read,
                // even an error, ends the loop.
                for (int attempt = 0; attempt < 2 && status == 0; ++attempt) {
                    if (fd < 0) fd = Connect(target);
                    if (fd < 0) break;
                    // MSG_NOSIGNAL makes a closed peer an error result instead of a SIGPIPE that
                    // would end the whole tool. A short send counts as a failure too, since the
                    // server would be left with half a request.
                    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                        static_cast<ssize_t>(request.size()))
                        status = ReadReply(fd, buffer);
                    if (status == 0) {
                        ::close(fd);
                        fd = -1;
                        // Leftovers of the old connection would otherwise be read as the start of
                        // the next reply.
                        buffer.clear();
                    }
                }
                // Covers both attempts and is stored for failed uploads as well, so the figures
                // hold one latency per batch.
                mine.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - due).count());
                if (status != 200) ++failed;
            }
            if (fd >= 0) ::close(fd);
            std::lock_guard lock(mutex);
            latenciesMs.insert(latenciesMs.end(), mine.begin(), mine.end());
        });
    }
    // After the joins no thread touches the latencies any more, so they are read without the
    // mutex.
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double perSecond = static_cast<double>(latenciesMs.size()) / seconds;
    const double maxMs =
        latenciesMs.empty() ? 0 : *std::max_element(latenciesMs.begin(), latenciesMs.end());
    const double p50 = Percentile(latenciesMs, 0.50);
    const double p99 = Percentile(latenciesMs, 0.99);
    std::printf(
        "clients=%d targets=%zu batches=%zu events/batch=%d rate=%s: %.0f batches/s, %.0f "
        "events/s, p50 %.2f ms, p99 %.2f ms, max %.2f ms, failed %lld\n",
        clients, targets.size(), latenciesMs.size(), events,
        rate > 0 ? std::to_string(static_cast<int>(rate)).c_str() : "open", perSecond,
        perSecond * events, p50, p99, maxMs, failed.load());
    // A single failed upload makes the exit status 1, so a script can tell without reading the
    // figures.
    return failed.load() == 0 ? 0 : 1;
}
