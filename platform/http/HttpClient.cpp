/*
 * Runs HTTP exchanges on one libcurl multi handle, driven by the caller's thread. Send stores a
 * Transfer and Prepare checks the request and hands it to curl, whose callbacks then fill the
 * response. Finish, or FailNow for a request that never started, settles the outcome and queues
 * its id in readyOrder. Pump collects what has ended, and Deliver applies the pacing and runs the
 * completions. The transfers map owns an exchange until it is delivered or cancelled, so an id in
 * readyOrder may have no entry left.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/NumberText.h"

namespace platform {

namespace {

// A hostile server could otherwise grow the header list until the total time-out.
constexpr std::size_t kMaxHeaderBytes = 256u * 1024u;

// The static makes curl's global set-up run once, for the first client. Later clients reuse its
// result, a failure included.
bool GlobalInitOk() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values, which a plain char above 0x7f can be, hence the
    // cast to unsigned first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Dotted quad only: shorthand forms such as "127.1" are refused rather than guessed at.
bool IsLoopbackIpv4(std::string_view host) {
    std::array<int, 4> octets{};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        // The fourth part runs to the end of the host, so extra parts end up in it: "127.0.0.1.52"
        // leaves "1.52", which is too long. "127.1" fails earlier, as no second dot is found.
        const std::size_t end = i < 3 ? host.find('.', pos) : host.size();
        if (end == std::string_view::npos) return false;
        const std::string_view part = host.substr(pos, end - pos);
        if (part.empty() || part.size() > 3) return false;
        const int value = engine::NumberText::Parse<int>(part).ValueOr(-1);
        if (value < 0 || value > 255) return false;
        octets[static_cast<std::size_t>(i)] = value;
        pos = end + 1;
    }
    return octets[0] == 127;
}

bool IsLoopbackHost(std::string_view host) {
    const std::string h = Lower(host);
    // curl's URL parser returns an IPv6 host inside its brackets, so the literal is compared in
    // that form.
    return h == "localhost" || h == "[::1]" || IsLoopbackIpv4(h);
}

bool IsValidHeaderName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        // The lower bound covers tab, CR, LF and space, the upper one DEL and bytes outside ASCII.
        // A line break would start another header, and a colon would end the name early.
        if (u <= 0x20 || u >= 0x7f || c == ':') return false;
    }
    return true;
}

bool IsValidHeaderValue(std::string_view value) {
    // The length of 3 must be given: built from the literal alone, the view would stop at the NUL
    // and not search for it. A NUL in a value would cut short the C string passed to curl.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Rounds up so that a tiny positive time does not become 0, which curl takes as "use the default"
// or "no limit": 0.0004 s gives 1 ms. NaN, infinity, zero and negative times take the fallback.
// The cap of one day, 86,400,000 ms, fits a 32-bit long.
long ToMilliseconds(double seconds, double fallbackSeconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) seconds = fallbackSeconds;
    const double ms = std::ceil(seconds * 1000.0);
    return static_cast<long>(std::min(ms, 24.0 * 3600.0 * 1000.0));
}

}  // namespace

struct HttpClient::Impl {
    // One exchange from Send to its completion. Its address is given to curl as callback and
    // private data, so it lives behind a unique_ptr and must not move while curl holds it.
    struct Transfer {
        HttpRequestId id = kNoRequest;
        HttpRequest request;
        HttpCompletion completion;
        HttpResponse response;
        CURL* easy = nullptr;
        CURLU* url = nullptr;
        curl_slist* headerList = nullptr;
        std::size_t maxBodyBytes = 0;
        std::size_t headerBytes = 0;
        bool bodyTooLarge = false;
        bool headersTooLarge = false;
        bool outOfMemory = false;
        // The blank line after the final header block came; a peer that closes before it has
        // not sent a response, though curl reports the transfer as complete.
        bool headersEnded = false;
        std::array<char, CURL_ERROR_SIZE> errorBuffer{};

        ~Transfer() { Release(); }

        // The easy handle goes first because it still refers to the header list and the URL
        // handle. The pointers are cleared so that a second call, such as the destructor's after
        // Finish, does nothing.
        void Release() {
            if (easy != nullptr) curl_easy_cleanup(easy);
            if (headerList != nullptr) curl_slist_free_all(headerList);
            if (url != nullptr) curl_url_cleanup(url);
            easy = nullptr;
            headerList = nullptr;
            url = nullptr;
        }
    };

    HttpSettings settings;
    CURLM* multi = nullptr;
    std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers;
    // Ids whose outcome is settled, in the order they ended. Cancel leaves its id in here, and
    // Deliver skips ids that have no transfer.
    std::vector<HttpRequestId> readyOrder;
    HttpRequestId lastId = kNoRequest;
    // True while Pump runs, so that a nested Pump returns at once and a Send from a completion
    // does not drive curl.
    bool pumping = false;
    Pacing pacing;

    explicit Impl(HttpSettings s) : settings(std::move(s)) {
        if (GlobalInitOk()) multi = curl_multi_init();
    }

    ~Impl() {
        // The easy handles must leave the multi handle before it is cleaned up.
        for (auto& [id, t] : transfers) Detach(*t);
        transfers.clear();
        if (multi != nullptr) curl_multi_cleanup(multi);
    }

    // Takes a transfer off the wire at any stage. Once it has finished or failed, `easy` is null
    // and there is nothing left to remove.
    void Detach(Transfer& t) {
        if (t.easy != nullptr && multi != nullptr) curl_multi_remove_handle(multi, t.easy);
        t.Release();
    }

    // Serves requests that Prepare or curl turned down. Their easy handle never joined the multi
    // handle, so Release alone is enough, and queueing the id sends the failure down the same path
    // as a finished exchange.
    void FailNow(Transfer& t, std::string message) {
        t.response = HttpResponse{};
        t.response.error = std::move(message);
        t.Release();
        readyOrder.push_back(t.id);
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        // Comparing with the room left avoids an overflowing sum, and the body never outgrows the
        // limit, so the subtraction cannot wrap. With a limit of 10 and 8 bytes held, a chunk of 2
        // fits and one of 3 is refused.
        if (n > t->maxBodyBytes - t->response.body.size()) {
            t->bodyTooLarge = true;
            // Accepting fewer bytes than were offered makes curl abort with a write error. The
            // flag tells Finish the real cause.
            return 0;
        }
        // An exception must not unwind through curl's C code, so it becomes a flag and a short
        // count.
        try {
            t->response.body.append(data, n);
        } catch (...) {
            t->outOfMemory = true;
            return 0;
        }
        return n;
    }

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        // Counts over the whole exchange: a new status line clears the header list but not this
        // total, so a run of interim responses is limited too.
        t->headerBytes += n;
        if (t->headerBytes > kMaxHeaderBytes) {
            t->headersTooLarge = true;
            return 0;
        }
        try {
            ParseHeaderLine(*t, std::string_view(data, n));
        } catch (...) {
            t->outOfMemory = true;
            return 0;
        }
        return n;
    }

    static void ParseHeaderLine(Transfer& t, std::string_view line) {
        HttpResponse& r = t.response;
        if (line.rfind("HTTP/", 0) == 0) {
            // Each status line (100 Continue, then the final one) starts a fresh header block.
            r.headers.clear();
            r.statusText.clear();
            t.headersEnded = false;
            std::string_view rest = line;
            // For "HTTP/1.1 404 Not Found" the first space leaves "404 Not Found" and the second
            // leaves "Not Found". Without a second space the text stays empty; the code itself
            // comes from curl in Finish.
            const std::size_t sp1 = rest.find(' ');
            if (sp1 == std::string_view::npos) return;
            rest.remove_prefix(sp1 + 1);
            const std::size_t sp2 = rest.find(' ');
            if (sp2 != std::string_view::npos) r.statusText = TrimSpaces(rest.substr(sp2 + 1));
            return;
        }
        const std::string_view trimmed = TrimSpaces(line);
        if (trimmed.empty()) {
            // Only a blank line with its newline ends the block; a blank fragment without one does
            // not count.
            t.headersEnded = line.find('\n') != std::string_view::npos;
            return;
        }
        // A line that starts with a space or tab continues the value before it, joined by one
        // space: "X: a" followed by "  b" gives "a b".
        if ((line.front() == ' ' || line.front() == '\t') && !r.headers.empty()) {
            r.headers.back().value += ' ';
            r.headers.back().value += trimmed;
            return;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return;
        r.headers.push_back(HttpHeader{std::string(line.substr(0, colon)),
                                       std::string(TrimSpaces(line.substr(colon + 1)))});
    }

    // Sets the transfer up; on a problem returns the message to deliver instead.
    std::string Prepare(Transfer& t) {
        // Null when curl's global set-up or curl_multi_init failed. Each request then ends with
        // this error through the usual delivery.
        if (multi == nullptr) return "HTTP client could not be initialised";
        if (t.request.method != HttpMethod::Get && t.request.method != HttpMethod::Post)
            return "unsupported HTTP method";

        // Each handle is stored in the Transfer as soon as it exists, so an early return leaves it
        // for Release to free.
        t.url = curl_url();
        if (t.url == nullptr) return "out of memory";
        if (curl_url_set(t.url, CURLUPART_URL, t.request.url.c_str(), 0) != CURLUE_OK)
            return "malformed URL: " + t.request.url;
        char* scheme = nullptr;
        char* host = nullptr;
        // Scheme and host are read from the same parsed handle that curl is given below, so the
        // check and the connection work from one parse.
        curl_url_get(t.url, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(t.url, CURLUPART_HOST, &host, 0);
        // A part curl could not supply is null, which must not reach a string constructor. A
        // missing scheme ends up as an unsupported one.
        const std::string schemeText = Lower(scheme != nullptr ? scheme : "");
        const std::string hostText = host != nullptr ? host : "";
        curl_free(scheme);
        curl_free(host);
        if (schemeText == "http") {
            if (!IsLoopbackHost(hostText))
                return "plain http is refused for non-loopback host '" + hostText + "'; use https";
        } else if (schemeText != "https") {
            return "unsupported URL scheme '" + schemeText + "'";
        }

        bool hasContentType = false;
        bool hasExpect = false;
        for (const HttpHeader& h : t.request.headers) {
            if (!IsValidHeaderName(h.name) || !IsValidHeaderValue(h.value))
                return "invalid request header '" + h.name + "'";
            const std::string name = Lower(h.name);
            hasContentType = hasContentType || name == "content-type";
            hasExpect = hasExpect || name == "expect";
            // "Name;" is libcurl's spelling of a header sent with an empty value.
            const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
            // On failure the append returns null and leaves the old list as it was. Assigning
            // straight to headerList would lose that list and leak it.
            curl_slist* next = curl_slist_append(t.headerList, line.c_str());
            if (next == nullptr) return "out of memory";
            t.headerList = next;
        }
        const bool post = t.request.method == HttpMethod::Post;
        // No form content type the caller did not ask for, and no 100-continue round trip.
        std::vector<const char*> suppress;
        if (post && !hasContentType) suppress.push_back("Content-Type:");
        if (!hasExpect) suppress.push_back("Expect:");
        // A name with a bare colon tells curl to leave out a header it would otherwise add, unlike
        // the "Name;" form above, which sends an empty one.
        for (const char* line : suppress) {
            curl_slist* next = curl_slist_append(t.headerList, line);
            if (next == nullptr) return "out of memory";
            t.headerList = next;
        }

        t.easy = curl_easy_init();
        if (t.easy == nullptr) return "out of memory";
        // curl's own size limit, set below, can refuse an announced length before the body
        // arrives. OnBody uses this copy to hold the limit for bodies that announce none, such as
        // chunked ones.
        t.maxBodyBytes = settings.maxBodyBytes;
        CURL* e = t.easy;
        bool ok = true;
        // Once an option fails, `ok` stays false and the request is refused before it starts,
        // rather than running with a default in place of a setting below. Redirects are not
        // followed, so a 3xx reaches the caller as the response and the scheme check above covers
        // the one URL requested.
        auto set = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
        set(curl_easy_setopt(e, CURLOPT_CURLU, t.url));
        set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
        set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
        set(curl_easy_setopt(e, CURLOPT_PROXY, ""));
        set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
        set(curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
        set(curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
        set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
        set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
        // With no path set, curl keeps its default certificate store.
        if (!settings.caBundlePath.empty())
            set(curl_easy_setopt(e, CURLOPT_CAINFO, settings.caBundlePath.c_str()));
        set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                             ToMilliseconds(settings.connectTimeoutSeconds, 10.0)));
        set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                             ToMilliseconds(settings.totalTimeoutSeconds, 30.0)));
        set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                             static_cast<curl_off_t>(std::min<std::size_t>(
                                 settings.maxBodyBytes, static_cast<std::size_t>(INT64_MAX)))));
        set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList));
        set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody));
        set(curl_easy_setopt(e, CURLOPT_WRITEDATA, &t));
        set(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader));
        set(curl_easy_setopt(e, CURLOPT_HEADERDATA, &t));
        set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer.data()));
        set(curl_easy_setopt(e, CURLOPT_PRIVATE, &t));
        // curl does not copy these bytes, so the body must stay unchanged in t.request until the
        // transfer ends. The explicit size lets it contain NUL bytes.
        if (post) {
            set(curl_easy_setopt(e, CURLOPT_POST, 1L));
            set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(t.request.body.size())));
            set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data()));
        } else {
            set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
        }
        if (!ok) return "HTTP client could not configure the request";
        // Joining the multi handle comes last, so a request that failed a check above is never
        // started.
        if (curl_multi_add_handle(multi, e) != CURLM_OK)
            return "HTTP client could not start the request";
        return {};
    }

    // Gives the plain sentence for the response's `reason`, while Finish puts the technical detail
    // in `error`. Codes not listed share the general sentence.
    static const char* Reason(CURLcode result) {
        switch (result) {
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
                return "The service's address could not be found.";
            case CURLE_COULDNT_CONNECT:
                return "Could not connect to the service.";
            case CURLE_OPERATION_TIMEDOUT:
                return "The service did not answer in time.";
            case CURLE_GOT_NOTHING:
                return "The service closed the connection without an answer.";
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_CACERT_BADFILE:
                return "A secure connection to the service could not be made.";
            case CURLE_PARTIAL_FILE:
            case CURLE_RECV_ERROR:
            case CURLE_SEND_ERROR:
                return "The connection to the service broke off.";
            default:
                return "The connection to the service failed.";
        }
    }

    void Finish(Transfer& t, CURLcode result) {
        // The handle must leave the multi handle before Release cleans it up.
        curl_multi_remove_handle(multi, t.easy);
        HttpResponse& r = t.response;
        if (result == CURLE_OK && !t.headersEnded) {
            r = HttpResponse{};
            r.error = "the connection closed inside the response headers";
            r.reason = "The connection to the service broke off.";
        } else if (result == CURLE_OK) {
            // Any status counts as received, 404 and 500 included. The code has to be read before
            // Release frees the handle.
            long code = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
            r.received = true;
            r.statusCode = code;
            r.error.clear();
        } else {
            std::string message;
            std::string reason = Reason(result);
            // A refusal by one of the callbacks reaches us as a mere write error, so the flags are
            // looked at before curl's own message is used.
            if (t.bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
                reason = "The service's answer was too large.";
                message = "response body exceeds the limit of " +
                          std::to_string(settings.maxBodyBytes) + " bytes";
            } else if (t.headersTooLarge) {
                message = "response headers exceed the limit of " +
                          std::to_string(kMaxHeaderBytes) + " bytes";
                reason = "The service's answer was too large.";
            } else if (t.outOfMemory) {
                message = "out of memory while reading the response";
                reason = "There was not enough memory to read the service's answer.";
            } else {
                message = curl_easy_strerror(result);
                // The buffer starts out zeroed, so it reads as empty when curl wrote no detail.
                const std::string detail(TrimSpaces(std::string_view(t.errorBuffer.data())));
                if (!detail.empty()) message += ": " + detail;
            }
            // Drops headers and body received so far, so a failed exchange never shows part of an
            // answer.
            r = HttpResponse{};
            r.error = std::move(message);
            r.reason = std::move(reason);
        }
        // Only curl's handles are freed here; the Transfer waits in the map with its response. The
        // null `easy` also tells WaitForActivity that it is off the wire.
        t.Release();
        readyOrder.push_back(t.id);
    }

    void CollectFinished() {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // Finish removes the handle, after which curl's message is no longer valid, so both
            // fields are copied out first.
            CURL* easy = msg->easy_handle;
            const CURLcode result = msg->data.result;
            Transfer* t = nullptr;
            // The pointer stored by Prepare leads from curl's handle back to the Transfer.
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            if (t != nullptr) Finish(*t, result);
        }
    }

    bool Ready(HttpRequestId id) const {
        return std::find(readyOrder.begin(), readyOrder.end(), id) != readyOrder.end();
    }

    // Waits until the exchange has finished on the wire (or is gone), up to the time given.
    void AwaitFinished(HttpRequestId id, int maxMilliseconds) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMilliseconds);
        // An id that was delivered, cancelled or never sent returns at once. The other transfers
        // move forward in this loop too and may become ready meanwhile.
        while (transfers.count(id) && !Ready(id) && multi != nullptr) {
            CollectFinished();
            // Tested after a round of work, so even a limit of 0 gives the transfer one chance to
            // finish.
            if (Ready(id) || std::chrono::steady_clock::now() >= until) return;
            // Waits of at most 20 ms bring the loop back to the deadline check regularly.
            curl_multi_poll(multi, nullptr, 0, 20, nullptr);
        }
    }

    void Deliver() {
        std::vector<HttpRequestId> batch, held;
        // Taking the whole queue leaves readyOrder empty for what completions add, such as a Send
        // that fails at once. Those outcomes wait for a later Pump.
        batch.swap(readyOrder);
        // If ids 1, 2 and 3 rank 5, -1 and 2, then 3 goes first, 1 follows and 2 is held.
        if (pacing.rank) {
            std::vector<std::pair<long long, HttpRequestId>> ranked;
            for (HttpRequestId id : batch) {
                const long long rank = pacing.rank(id);
                if (rank < 0)
                    held.push_back(id);
                else
                    ranked.emplace_back(rank, id);
            }
            // Stable, so exchanges of equal rank keep the order in which they ended.
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            batch.clear();
            for (const auto& [rank, id] : ranked) batch.push_back(id);
        }
        for (HttpRequestId id : batch) {
            auto it = transfers.find(id);
            if (it == transfers.end()) continue;  // cancelled by an earlier completion
            // Ownership leaves the map before the completion runs, so the id already counts as
            // done and cancelling it returns false. The local pointer keeps the response alive
            // during the call.
            std::unique_ptr<Transfer> t = std::move(it->second);
            transfers.erase(it);
            // Told before the completion runs, and also when the exchange has none.
            if (pacing.delivered) pacing.delivered(id);
            if (!t->completion) continue;
            try {
                t->completion(t->response);
            } catch (...) {
                // A throwing completion must not take the other outcomes down with it.
            }
        }
        // Held outcomes go before those the completions just added, in the order they came.
        readyOrder.insert(readyOrder.begin(), held.begin(), held.end());
    }
};

HttpClient::HttpClient(HttpSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

// Defined here because unique_ptr needs the complete Impl to destroy it.
HttpClient::~HttpClient() = default;

HttpRequestId HttpClient::Send(HttpRequest request, HttpCompletion completion) {
    // No transfer is stored under kNoRequest, so the handler below finds nothing to undo if the
    // failure came before an id was given.
    HttpRequestId id = kNoRequest;
    try {
        auto t = std::make_unique<Impl::Transfer>();
        id = ++impl_->lastId;
        t->id = id;
        t->request = std::move(request);
        t->completion = std::move(completion);
        // Stays valid after the move below, since the map takes over the pointer and the object
        // keeps its address.
        Impl::Transfer& ref = *t;
        impl_->transfers.emplace(id, std::move(t));
        std::string problem = impl_->Prepare(ref);
        if (!problem.empty()) {
            impl_->FailNow(ref, std::move(problem));
        } else if (impl_->multi != nullptr && !impl_->pumping) {
            // The request leaves now, on a kept connection usually in full, so its answer can
            // be there by the next pump instead of the one after. Completions still wait for
            // Pump().
            int running = 0;
            // An exchange that ends already here stays in curl's message queue until
            // CollectFinished reads it.
            curl_multi_perform(impl_->multi, &running);
        }
        return id;
    } catch (...) {
        // Out of memory: leave nothing behind that could never complete.
        auto it = impl_->transfers.find(id);
        if (it != impl_->transfers.end()) {
            impl_->Detach(*it->second);
            impl_->transfers.erase(it);
        }
        return kNoRequest;
    }
}

void HttpClient::Pump() {
    if (impl_->pumping) return;
    impl_->pumping = true;
    // Nothing may escape before `pumping` is cleared below; left set, it would turn every later
    // Pump into a no-op.
    try {
        if (impl_->pacing.due)
            for (HttpRequestId id : impl_->pacing.due())
                impl_->AwaitFinished(id, impl_->pacing.waitMilliseconds);
        // Deliver runs even without a multi handle, as failures from Prepare still have to be
        // reported.
        if (impl_->multi != nullptr) impl_->CollectFinished();
        impl_->Deliver();
    } catch (...) {
    }
    impl_->pumping = false;
}

// Also works on an outcome that is queued but not delivered: its id stays in readyOrder, and
// Deliver passes over it.
bool HttpClient::Cancel(HttpRequestId id) {
    auto it = impl_->transfers.find(id);
    if (it == impl_->transfers.end()) return false;
    impl_->Detach(*it->second);
    impl_->transfers.erase(it);
    return true;
}

bool HttpClient::IsDone(HttpRequestId id) const {
    return impl_->transfers.find(id) == impl_->transfers.end();
}

std::size_t HttpClient::Pending() const { return impl_->transfers.size(); }

void HttpClient::WaitForActivity(int maxMilliseconds) {
    // An outcome held back by the pacing is in readyOrder too, so there is no waiting while one is
    // held.
    if (impl_->multi == nullptr || !impl_->readyOrder.empty()) return;
    const bool onWire =
        std::any_of(impl_->transfers.begin(), impl_->transfers.end(),
                    [](const auto& entry) { return entry.second->easy != nullptr; });
    if (!onWire) return;
    // This only waits; received data is handled by the next Pump. A negative time counts as 0.
    curl_multi_poll(impl_->multi, nullptr, 0, std::max(0, maxMilliseconds), nullptr);
}

const HttpSettings& HttpClient::Settings() const { return impl_->settings; }

void HttpClient::SetPacing(Pacing pacing) { impl_->pacing = std::move(pacing); }

}  // namespace platform
