// Costs of the service client's signing, event recording and batch serialisation.
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "events/ZelkorAPIEvents.h"
#include "platform/ManualUtcClock.h"
#include "platform/PlatformModule.h"
#include "platform/crypto/Crypto.h"
#include "service/ServiceHost.h"
#include "service/ZelkorAPI.h"

namespace {

// Compares the service client's own code with plainer ways to do the same work. Signing is set
// against the bare digests and against a header built with reused OpenSSL objects, and batch
// serialisation against a nlohmann dump. The signing and event benchmarks share one World, a
// runtime holding the API and the event tracker under a manually set clock; the others need no
// runtime. Inputs are fixed, so the runs being compared handle equal data.
engine::ModuleList BenchModules() {
    engine::ModuleList modules = engine::Engine::Modules();
    modules.push_back(std::make_shared<platform::PlatformModule>());
    return modules;
}

struct World {
    World() {
        engine::RuntimeOptions o;
        o.logToStderr = false;
        o.dataDir = "/tmp/wasp-bench-data";
        runtime = std::make_unique<engine::Runtime>(o, BenchModules());
        auto clock = std::make_shared<platform::ManualUtcClock>();
        // Whole seconds and nanoseconds: 42,000,000 ns is 42 ms past the second. The seconds match
        // currentTimestamp below and the stamp the hand-built signatures use.
        clock->SetUnixSeconds(1700000000, 42'000'000);
        service::ServiceHost::Of(*runtime).SetClock(clock);
        api = &runtime->CreateObject("ZelkorAPI").AddComponent<service::ZelkorAPI>();
        api->ClientID = "app-7";
        api->currentTimestamp = 1700000000;
        tracker = &runtime->CreateObject("Events").AddComponent<events::ZelkorAPIEvents>();
    }
    std::unique_ptr<engine::Runtime> runtime;
    // Both pointers refer to components living in the runtime's objects. They own nothing and are
    // valid only as long as runtime is.
    service::ZelkorAPI* api = nullptr;
    events::ZelkorAPIEvents* tracker = nullptr;
};

World& TheWorld() {
    static World w;
    return w;
}

std::string Body(int64_t bytes) { return std::string(static_cast<size_t>(bytes), 'x'); }

void BM_GetAuthHeaderSignature(benchmark::State& state) {
    World& w = TheWorld();
    const std::string body = Body(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            w.api->GetAuthHeaderSignature(body, "POST", "/v3/events/batch", ""));
}
// The two sizes separate the fixed cost of a signature from the part that grows with the body,
// which is hashed in full.
BENCHMARK(BM_GetAuthHeaderSignature)->Arg(0)->Arg(16 * 1024);

// The OpenSSL work a signature needs and nothing else.
void BM_BareDigests(benchmark::State& state) {
    const std::string body = Body(state.range(0));
    // The canonical text BM_PrefetchedHeader builds is 149 bytes long, so 150 filler bytes cost
    // the second HMAC about the same.
    const std::string canonical(150, 'c');
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::Crypto::Md5Hex(""));
        benchmark::DoNotOptimize(platform::Crypto::Md5Hex(body));
        auto derived = platform::Crypto::HmacSha256("1700000000", "POSTs3cret");
        // The second HMAC is keyed with the Base64 text of the first, not its raw bytes: 32 bytes
        // become 44 characters. Using the raw digest would give a different signature.
        const std::string key = platform::Crypto::Base64Encode(*derived);
        auto sig = platform::Crypto::HmacSha256(key, canonical);
        benchmark::DoNotOptimize(platform::Crypto::Base64Encode(*sig));
    }
}
BENCHMARK(BM_BareDigests)->Arg(0)->Arg(16 * 1024);

// The same header built by hand with OpenSSL objects fetched once outside the loop: the
// floor the signing above is measured against.
class Prefetched {
  public:
    // Looking up an algorithm by name is the cost this class moves out of the loop. The two
    // contexts are reused by every call, so an instance can serve only one thread at a time, and
    // it must not be copied because the destructor frees its raw pointers.
    Prefetched() {
        md5_ = EVP_MD_fetch(nullptr, "MD5", nullptr);
        md_ = EVP_MD_CTX_new();
        hmac_ = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        mac_ = EVP_MAC_CTX_new(hmac_);
        char digest[] = "SHA256";
        // A length of 0 makes OpenSSL measure the string itself. The digest choice stays with the
        // context, which is why HmacBase64 can pass no parameters when it sets a new key.
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
        EVP_MAC_CTX_set_params(mac_, params);
    }
    ~Prefetched() {
        EVP_MAC_CTX_free(mac_);
        EVP_MAC_free(hmac_);
        EVP_MD_CTX_free(md_);
        EVP_MD_free(md5_);
    }
    std::string Md5Hex(std::string_view text) {
        unsigned char d[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        // Starting again on the same context discards the previous digest's state, so calls do not
        // affect each other.
        EVP_DigestInit_ex2(md_, md5_, nullptr);
        EVP_DigestUpdate(md_, text.data(), text.size());
        EVP_DigestFinal_ex(md_, d, &n);
        static constexpr char kHex[] = "0123456789abcdef";
        // MD5 yields 16 bytes and each becomes two characters, high half first: the byte 0xd4 is
        // written as "d4".
        std::string out(32, '0');
        for (unsigned i = 0; i < n; ++i) {
            out[2 * i] = kHex[d[i] >> 4];
            out[2 * i + 1] = kHex[d[i] & 15];
        }
        return out;
    }
    std::string HmacBase64(std::string_view key, std::string_view message) {
        // SHA-256 yields exactly 32 bytes, so the buffer fits, and the returned Base64 text is 44
        // characters long.
        unsigned char d[32];
        size_t n = 0;
        EVP_MAC_init(mac_, reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr);
        EVP_MAC_update(mac_, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size());
        EVP_MAC_final(mac_, d, &n, sizeof d);
        return platform::Crypto::Base64Encode(std::span<const std::uint8_t>(d, n));
    }

  private:
    EVP_MD* md5_ = nullptr;
    EVP_MD_CTX* md_ = nullptr;
    EVP_MAC* hmac_ = nullptr;
    EVP_MAC_CTX* mac_ = nullptr;
};

void BM_PrefetchedHeader(benchmark::State& state) {
    Prefetched p;
    const std::string body = Body(state.range(0));
    const std::string stamp = "1700000000";
    for (auto _ : state) {
        std::string canonical = "clientId=app-7;HTTPVerb=POST;path=/v3/events/batch;query=";
        canonical += p.Md5Hex("");
        canonical += ";body=";
        canonical += p.Md5Hex(body);
        canonical += ";timestamp=" + stamp + ";";
        // The stamp is the key and the verb joined to the secret is the message, as in
        // BM_BareDigests. The result is a string of its own, so it survives the reuse of the
        // context for the signature below.
        const std::string key = p.HmacBase64(stamp, "POSTs3cret");
        std::string header = "Signature clientId=\"app-7\",algorithm=\"hmac-sha256\",timestamp=\"";
        header += stamp;
        header += "\",signature=\"";
        header += p.HmacBase64(key, canonical);
        header += "\"";
        benchmark::DoNotOptimize(header);
    }
}
BENCHMARK(BM_PrefetchedHeader)->Arg(0)->Arg(16 * 1024);

void BM_SendCustomEvent(benchmark::State& state) {
    World& w = TheWorld();
    const std::vector<std::string> params{"Complete"};
    for (auto _ : state) {
        w.tracker->SendCustomEvent(wire::EventType::AttractionEnd, params);
        // Recorded events pile up in the list, so it is emptied at 4096 to bound memory, with the
        // clock stopped so that freeing them is not charged to recording. The tracker is shared,
        // so a run may start with events left by the one before.
        if (w.tracker->EventBatchList.size() >= 4096) {
            state.PauseTiming();
            w.tracker->EventBatchList.clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SendCustomEvent);

std::vector<events::AppCustomEvent> HundredEvents() {
    std::vector<events::AppCustomEvent> out;
    for (int i = 0; i < 100; ++i) {
        events::AppCustomEvent e;
        e.eventType = 40;
        e.sessionGuid = "1f0c2a9e-6b3d-4c1e-9a77-0d5e8f3b2c41";
        e.advGuid = "";
        e.params[0] = "Complete";
        // Only this value differs between events, running from "0" to "99"; params[1] keeps its
        // default.
        e.params[2] = std::to_string(i);
        e.createdAt = "2017-12-31T23:59:58.042Z";
        out.push_back(e);
    }
    return out;
}

void BM_BatchJson100(benchmark::State& state) {
    const auto events = HundredEvents();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string s = events::AppCustomEvent::BatchJson(events);
        // Bytes are summed over all iterations, because the library divides the total by the
        // elapsed time to report throughput.
        bytes += s.size();
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_BatchJson100);

void BM_NlohmannDump100(benchmark::State& state) {
    const auto events = HundredEvents();
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    // Parsing happens once, before the timing, so the loop measures the dump alone. The ordered
    // type keeps the keys in the order ToJson wrote them instead of sorting them.
    for (const auto& e : events) array.push_back(nlohmann::ordered_json::parse(e.ToJson()));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string s = array.dump();
        bytes += s.size();
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_NlohmannDump100);

}  // namespace

BENCHMARK_MAIN();
