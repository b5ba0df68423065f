#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/http/HttpRequest.h"
#include "platform/http/HttpResponse.h"
#include "platform/http/HttpSettings.h"

namespace platform {

using HttpRequestId = std::uint64_t;
using HttpCompletion = std::function<void(const HttpResponse&)>;

// Single-threaded HTTP(S) client. Nothing happens between calls: the owner calls Pump() once a
// frame on its own thread, which moves every exchange forward without blocking and runs the
// completions of those that ended, on that thread, inside Pump().
//
// Every request sent ends in exactly one completion call unless it is cancelled or the client is
// destroyed first. Failures found before anything goes on the wire (bad URL, plain http to a
// host that is not loopback, bad header) are also delivered through the next Pump(), never from
// inside Send(). Not thread-safe; no exception leaves any member.
class HttpClient {
  public:
    static constexpr HttpRequestId kNoRequest = 0;

    explicit HttpClient(HttpSettings settings = {});
    // Drops exchanges still in flight without calling their completions.
    ~HttpClient();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues the exchange and returns its id (never kNoRequest, unless memory ran out).
    HttpRequestId Send(HttpRequest request, HttpCompletion completion);

    // Advances transfers and delivers finished outcomes. A completion may call Send() and
    // Cancel(); requests it sends are first delivered on a later Pump(). It must not destroy
    // the client. Pump() called from a completion does nothing.
    void Pump();

    // Stops the exchange; its completion is never called. False when the id is not pending.
    bool Cancel(HttpRequestId id);

    // True once the exchange has been delivered or cancelled (and for ids never handed out).
    // Within its own completion an exchange already counts as done.
    bool IsDone(HttpRequestId id) const;

    // Exchanges whose completion has not run yet.
    std::size_t Pending() const;

    // Blocks up to maxMilliseconds for socket activity; returns at once when nothing is on the
    // wire or an outcome waits for delivery. For headless loops and tests, not a frame loop.
    void WaitForActivity(int maxMilliseconds);

    const HttpSettings& Settings() const;

    // When finished exchanges are delivered, for recording a session and replaying it to the
    // same frames. `rank` says, at a pump, whether an exchange may go now (a number: lower goes
    // first) or is held to a later pump (negative); `due` names the exchanges that must go at
    // this pump, which Pump() first waits for (up to `waitMilliseconds` each); `delivered`
    // hears of each delivery. Unset, every exchange goes at the first pump after it finished.
    struct Pacing {
        std::function<long long(HttpRequestId)> rank;
        std::function<std::vector<HttpRequestId>()> due;
        std::function<void(HttpRequestId)> delivered;
        int waitMilliseconds = 10000;
    };
    void SetPacing(Pacing pacing);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
