// Yaw drift of the head tracking on simulated phone sensors (a 200 Hz gyroscope with
// 0.07 deg/s noise and a 0.5 deg/s yaw bias, a compass with 2 degrees of noise), read through
// the sensor plugin stand-in by the rig at 60 frames per second, for the continuous head
// motions of the drift tool and three correction modes. Each case runs ten minutes of game
// time once and reports the unwrapped yaw error of the view against the true head at 10 s,
// 60 s and 600 s, the least share of a real turn the view kept, and heap allocations per
// frame after the first 10 s.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "AllocationCounter.cpp.inc"
#include "AllocationCounter.h"
#include "engine/Engine.h"
#include "engine/core/Runtime.h"
#include "platform/PlatformModule.h"
#include "platform/headpose/HeadTracking.h"
#include "platform/java/DesktopJavaClasses.h"
#include "platform/java/JavaBridge.h"
#include "tools/drift/DriftRun.h"
#include "tools/drift/DriftTraces.h"

namespace {

void Drift(benchmark::State& state) {
    const auto names = drift::DriftTraces::Names();
    const std::string trace = names[size_t(state.range(0))];
    const auto mode = static_cast<drift::DriftMode>(state.range(1));
    state.SetLabel(trace + " " + drift::DriftRun::ModeName(mode));
    for (auto _ : state) {
        drift::DriftRun::Options o;
        o.mode = mode;
        o.allocations = [] { return bench::allocations.load(); };
        const drift::DriftResult r = drift::DriftRun::Run(drift::DriftTraces::Simulate(trace), o);
        state.counters["err10s_deg"] = r.errorAt10s;
        state.counters["err60s_deg"] = r.errorAt60s;
        state.counters["err600s_deg"] = r.errorAt600s;
        float least = 1;
        for (const auto& t : r.turns) least = std::min(least, t.Kept());
        state.counters["turn_kept_least"] = r.turns.empty() ? 1.0 : least;
        state.counters["allocs_per_frame"] = r.allocationsPerUpdate;
    }
}

void Cases(benchmark::internal::Benchmark* b) {
    const int traces = int(drift::DriftTraces::Names().size());
    for (int trace = 0; trace < traces; ++trace)
        for (int mode = 0; mode < 3; ++mode) b->Args({trace, mode});
    b->ArgNames({"trace", "mode"});
    b->Iterations(1);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

// The plugin call alone: what crossing the bridge for the head matrix costs.
void HeadMatrixCall(benchmark::State& state) {
    engine::RuntimeOptions o;
    o.logToStderr = false;
    engine::ModuleList modules = engine::Engine::Modules();
    modules.push_back(std::make_shared<platform::PlatformModule>());
    engine::Runtime rt(o, std::move(modules));
    auto& bridge = rt.Get<platform::JavaBridge>();
    rt.Get<platform::HeadTracking>().Activate();
    auto activity = bridge.GetStaticField(platform::JavaBridge::kPlayerClass, "currentActivity");
    auto plugin = bridge.NewObject(platform::DesktopJavaClasses::kSensorClass, {activity.Value()});
    long long allocs = 0, calls = 0;
    for (auto _ : state) {
        const long long before = bench::allocations.load();
        auto r = bridge.CallStatic(platform::ObjectOf(plugin), "getHeadMatrix");
        benchmark::DoNotOptimize(r);
        allocs += bench::allocations.load() - before;
        ++calls;
    }
    state.counters["allocs_per_call"] = double(allocs) / double(calls);
}

BENCHMARK(Drift)->Apply(Cases);
BENCHMARK(HeadMatrixCall);
BENCHMARK_MAIN();
