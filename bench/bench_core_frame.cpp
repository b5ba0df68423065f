// One frame of a scene of 1000 objects, each with three components that update, run a
// sequence and a repeating delayed call.
#include <benchmark/benchmark.h>

#include "AllocationCounter.cpp.inc"
#include "AllocationCounter.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/Waits.h"

namespace {

// Each of the 3000 Workers gives the runtime a per-frame update that moves its transform, a
// coroutine resumed frame by frame, and a delayed call repeated by name. The benchmark builds the
// scene, steps it 120 times untimed, then times single calls to Step. The allocation counter is
// read around the timed loop alone, so setup and warm-up stay out of the result.
class Worker : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<Worker>& t) { t.Method("Tick", &Worker::Tick); }
    void OnFirstRun() override {
        // The string must match the name Describe registers, since the call is made by name and
        // not through a member pointer.
        InvokeRepeating("Tick", 0.1f, 0.25f);
        StartSequence(Loop());
    }
    void OnUpdate() override {
        auto& t = GetTransform();
        t.SetLocalPosition(t.LocalPosition() + engine::Vec3(0.0f, 0.001f, 0.0f));
    }
    void Tick() { ++ticks; }
    engine::Sequence Loop() {
        for (;;) {
            ++loops;
            // Handing control back here is what keeps the endless loop from blocking the frame.
            co_await engine::NextFrame{};
        }
    }
    long ticks = 0, loops = 0;
};

void BM_CoreFrame1000x3(benchmark::State& state) {
    engine::RuntimeOptions o;
    o.logToStderr = false;
    o.dataDir = "/tmp/wasp-bench-data";
    engine::Runtime rt(o);
    rt.Types().Register<Worker>("Worker");
    constexpr int kObjects = 1000, kPer = 3;
    for (int i = 0; i < kObjects; ++i) {
        auto& obj = rt.CreateObject("o" + std::to_string(i));
        for (int k = 0; k < kPer; ++k) obj.AddComponent<Worker>();
    }
    for (int i = 0; i < 120; ++i) rt.Step();  // warm-up: first runs, capacities settle
    long long before = bench::allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        rt.Step();
        ++frames;
    }
    long long allocs = bench::allocations.load() - before;
    // An inverted rate is time per item in seconds: a 300 us frame over 3000 components gives
    // 1e-7, which is 100 ns.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(frames) * kObjects * kPer,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_CoreFrame1000x3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
