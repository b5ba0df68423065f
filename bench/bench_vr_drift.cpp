// Yaw drift of the head tracking on simulated phone sensors: a 200 Hz gyroscope with
// 0.07 deg/s noise and a 0.5 deg/s yaw bias, read through the sensor plugin stand-in by the
// rig at 60 frames per second, for four head-motion traces and three correction modes.
// Each case runs ten minutes of game time once and reports the unwrapped yaw error of the
// view against the true head at 10 s, 60 s and 600 s, and heap allocations per head update.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "AllocationCounter.cpp.inc"
#include "AllocationCounter.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "platform/headpose/HeadTracking.h"
#include "platform/headpose/SimulatedImu.h"
#include "platform/java/DesktopJavaClasses.h"
#include "platform/java/JavaBridge.h"
#include "vr/RegisterTypes.h"
#include "vr/VRCamera.h"

namespace {

using engine::Math;

constexpr double kPi = 3.14159265358979323846;

float SwayYaw(double t) { return float(40.0 * std::sin(2.0 * kPi * t / 6.0)); }

glm::quat Trace(int kind, double t) {
    float yaw = 0;
    switch (kind) {
        case 0:  // still
            break;
        case 1:  // still 5 s, then sway
            yaw = t < 5 ? 0.0f : SwayYaw(t - 5);
            break;
        case 2:  // sway from the start
            yaw = SwayYaw(t);
            break;
        case 3: {  // 8 s sway, 2 s still, repeated
            const double p = std::fmod(t, 10.0);
            yaw = SwayYaw(p < 8 ? p : 8.0);  // the still part holds where the sway stopped
            break;
        }
    }
    return Math::FromEuler({0, yaw, 0});
}

float Wrap(float d) { return std::remainder(d, 360.0f); }

void Drift(benchmark::State& state) {
    const int trace = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));  // 0 off, 1 anti-drift, 2 + compass
    const auto dataDir = std::filesystem::temp_directory_path() / "wasp-bench-drift";
    for (auto _ : state) {
        engine::RuntimeOptions o;
        o.logToStderr = false;
        o.dataDir = dataDir.string();
        o.fixedRawStep = 1.0f / 60.0f;
        engine::Runtime rt(o);
        vr::RegisterTypes(rt.Types());
        auto input = std::make_shared<engine::ScriptedInput>();
        input->SetGyroPresent(true);
        rt.Service<engine::Input>().SetSource(input);
        auto truth = [trace](double t) { return Trace(trace, t); };
        platform::SimulatedImu::Settings imuSettings;
        imuSettings.biasDegreesPerSecond = {0, 0.5f, 0};
        imuSettings.noiseDegreesPerSecond = 0.07f;
        rt.Service<platform::HeadTracking>().SetSource(
            std::make_shared<platform::SimulatedImu>(truth, imuSettings));
        platform::SimulatedCompass compass(truth, 2.0f);

        auto& root = rt.CreateObject("Rig");
        auto& head = rt.CreateObject("VRCamera", &root.GetTransform());
        auto& rig = root.AddComponent<vr::VRCamera>();
        rig.useAntiDrift = mode >= 1;
        rig.useCompassForAntiDrift = mode == 2;

        float unwrapped = 0, lastWrapped = 0;
        double err10 = 0, err60 = 0, err600 = 0;
        long long allocs = 0, updates = 0;
        const int frames = 60 * 600;
        for (int f = 1; f <= frames; ++f) {
            const double t = f / 60.0;
            const float h = compass.HeadingDegrees(t);
            input->SetCompass(h, h);
            const long long before = bench::allocations.load();
            rt.Step();
            if (f > 600) {
                allocs += bench::allocations.load() - before;
                ++updates;
            }
            const float view = Math::ToEuler(head.GetTransform().Rotation()).y;
            const float wrapped =
                Wrap(view - Math::ToEuler(truth(rt.GetTime().realtimeSinceStartup)).y);
            unwrapped += Wrap(wrapped - lastWrapped);
            lastWrapped = wrapped;
            if (f == 600) err10 = unwrapped;
            if (f == 3600) err60 = unwrapped;
        }
        err600 = unwrapped;
        state.counters["err10s_deg"] = err10;
        state.counters["err60s_deg"] = err60;
        state.counters["err600s_deg"] = err600;
        state.counters["allocs_per_frame"] = updates ? double(allocs) / double(updates) : 0.0;
    }
    std::filesystem::remove_all(dataDir);
}

void Cases(benchmark::internal::Benchmark* b) {
    for (int trace = 0; trace < 4; ++trace)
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
    engine::Runtime rt(o);
    auto& bridge = rt.Service<platform::JavaBridge>();
    rt.Service<platform::HeadTracking>().Activate();
    auto activity = bridge.GetStaticField(platform::JavaBridge::kPlayerClass, "currentActivity");
    auto plugin = bridge.NewObject(platform::DesktopJavaClasses::kSensorClass, {activity.value});
    long long allocs = 0, calls = 0;
    for (auto _ : state) {
        const long long before = bench::allocations.load();
        auto r = bridge.CallStatic(plugin.Object(), "getHeadMatrix");
        benchmark::DoNotOptimize(r);
        allocs += bench::allocations.load() - before;
        ++calls;
    }
    state.counters["allocs_per_call"] = double(allocs) / double(calls);
}

BENCHMARK(Drift)->Apply(Cases);
BENCHMARK(HeadMatrixCall);
BENCHMARK_MAIN();
