// The shipped party scene, both eyes with the lens step, on the headless renderer: frame rate,
// heap allocations per steady frame, and frame time percentiles with a PNG captured every
// second. Size from WASP_BENCH_WIDTH / WASP_BENCH_HEIGHT (default 1280 x 720); pin the cores
// with taskset and LP_NUM_THREADS. Only ratios within one run mean anything on a shared machine.
// BM_RideFrame/0 is the shipped party, /1 the party as it was drawn before its models (capsule
// guests, plain boxes; bench/fixtures/primitive_party.json), the baseline for what the models
// and pictures cost. Before timing, BM_RideFrame/0 draws the same frames once in a ride of its
// own and records 16 of them (their GL work) to <build>/bench/ride_frame_<width>x<height>.glframe
// for bench_bare_egl to replay.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.cpp.inc"
#include "BareEglContext.h"
#include "BenchAssets.h"
#include "GlFrameRecorder.cpp.inc"
#include "GlFrameReplay.h"
#include "app/RegisterAllTypes.h"
#include "engine/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/GlContext.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "platform/PlatformModule.h"
#include "platform/headpose/HeadTracking.h"
#include "platform/headpose/ManualHeadPose.h"

namespace {

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

struct Ride {
    explicit Ride(const char* scene = "scenes/party.json") {
        engine::RuntimeOptions o;
        o.logToStderr = false;
        o.dataDir = "/tmp/wasp-bench-ride-data";
        o.assetsDir = BenchAssets::Folder("ride");
        engine::ModuleList modules = engine::Engine::Modules();
        modules.push_back(std::make_shared<platform::PlatformModule>());
        runtime = std::make_unique<engine::Runtime>(o, std::move(modules));
        engine::Runtime& rt = *runtime;
        app::RegisterAllTypes(rt.Types());
        auto& rs = rt.Get<engine::RenderSystem>();
        if (auto s =
                rs.UseHeadless(EnvInt("WASP_BENCH_WIDTH", 1280), EnvInt("WASP_BENCH_HEIGHT", 720));
            !s) {
            error = s.Error();
            return;
        }
        pose = std::make_shared<platform::ManualHeadPose>();
        rt.Get<platform::HeadTracking>().SetSource(pose);
        rt.Scenes().SetBuildList({{"party", scene}});
        if (!rt.Scenes().LoadSceneNow(0)) error = "the party scene did not load";
        rt.Get<engine::RenderSettings>().multisamples = EnvInt("WASP_BENCH_MSAA", 0);
        rt.Get<engine::RenderSettings>().shadows = EnvInt("WASP_BENCH_SHADOWS", 0) != 0;
        // Past the first frames' shader builds, uploads and first runs.
        for (int i = 0; i < 120 && error.empty(); ++i) Frame();
    }
    // The frames a timed run draws, kRecorded of them spread evenly with every clear and
    // draw noted, written where bench_bare_egl reads them. Frames advance by a fixed step, so
    // a fresh ride then draws the very same frames for the timing.
    bench::GlFrameRecord Record(int frames) {
        auto& screen = runtime->GetScreen();
        const std::string path = std::string(WASP_BENCH_DIR) + "/ride_frame_" +
                                 std::to_string(screen.width) + "x" +
                                 std::to_string(screen.height) + ".glframe";
        bench::GlFrameRecorder recorder(screen.width, screen.height);
        for (int i = 0; i < frames; ++i) {
            const bool noted = i % (frames / kRecorded) == frames / kRecorded / 2;
            if (noted) recorder.Start();
            Frame();
            if (noted) recorder.Stop();
        }
        std::string failed;
        if (!recorder.Finish(path, failed))
            std::fprintf(stderr, "bench_ride: %s\n", failed.c_str());
        return recorder.Record();
    }
    static constexpr int kRecorded = 16;
    // The head looks left and right and back in kSweep frames, so the view (and what is
    // culled) changes every frame.
    static constexpr int kSweep = 128;
    void Frame() {
        ++frame;
        const float phase = static_cast<float>(frame % kSweep) / kSweep;
        pose->SetYawPitchRoll(15.0f * std::sin(2.0f * engine::Math::kPi * phase), -5.0f);
        runtime->Step();
        runtime->Get<engine::RenderSystem>().Context()->Present();  // the frame is done
    }
    std::unique_ptr<engine::Runtime> runtime;
    std::shared_ptr<platform::ManualHeadPose> pose;
    std::string error;
    long frame = 0;
};

// A fixed number of frames, so the bare baseline can be given the same ones.
constexpr int kTimedFrames = 384;

void BM_RideFrame(benchmark::State& state) {
    const char* scene = state.range(0) ? "scenes/primitive_party.json" : "scenes/party.json";
    if (state.range(0) == 0) {
        Ride recording(scene);
        if (recording.error.empty()) recording.Record(kTimedFrames);
    }
    Ride ride(scene);
    if (!ride.error.empty()) {
        state.SkipWithError(ride.error.c_str());
        return;
    }
    long long allocations = 0;
    double triangles = 0, draws = 0, cameras = 0, passes = 0;
    auto& render = ride.runtime->Get<engine::RenderSystem>();
    for (auto _ : state) {
        const long long before = bench::allocations.load();
        ride.Frame();
        allocations += bench::allocations.load() - before;
        triangles += static_cast<double>(render.LastFrame().triangles);
        draws += render.LastFrame().drawCalls;
        cameras += static_cast<double>(render.LastFrame().cameras.size());
        passes += render.LastFrame().imagePasses;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] = static_cast<double>(allocations) / n;
    // What the bare baseline (bench_bare_egl) should be given to draw the same.
    state.counters["triangles/frame"] = triangles / n;
    state.counters["draws/frame"] = draws / n;
    state.counters["cameras/frame"] = cameras / n;
    state.counters["passes/frame"] = passes / n;
}
BENCHMARK(BM_RideFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kTimedFrames);

// The ride and its bare replay (as bench_bare_egl's BM_BareReplayFrame: the same frames with
// plain GL in a context of its own) frame for frame in one process, so both see the same
// machine at the same moment: ride_ms, bare_ms and ride/bare (the ride's frame rate over the
// bare one's).
void BM_RideAgainstBare(benchmark::State& state) {
    bench::GlFrameRecord record;
    {
        Ride recording;
        if (!recording.error.empty()) {
            state.SkipWithError(recording.error.c_str());
            return;
        }
        record = recording.Record(kTimedFrames);
    }
    Ride ride;
    if (!ride.error.empty()) {
        state.SkipWithError(ride.error.c_str());
        return;
    }
    engine::GlContext* rideContext = ride.runtime->Get<engine::RenderSystem>().Context();
    bench::BareEglContext bare;  // after the ride, so it goes first
    if (!bare.error.empty() || !rideContext) {
        state.SkipWithError(bare.error.empty() ? "no GL context" : bare.error.c_str());
        return;
    }
    bench::GlFrameReplay replay(record);
    if (!replay.error.empty()) {
        state.SkipWithError(replay.error.c_str());
        return;
    }
    state.counters["pixels_differ"] = replay.WarmUp();
    using Clock = std::chrono::steady_clock;
    double rideMs = 0, bareMs = 0;
    for (auto _ : state) {
        rideContext->MakeCurrent();
        const auto start = Clock::now();
        ride.Frame();
        const auto rode = Clock::now();
        bare.MakeCurrent();
        replay.Frame();
        const auto end = Clock::now();
        rideMs += std::chrono::duration<double, std::milli>(rode - start).count();
        bareMs += std::chrono::duration<double, std::milli>(end - rode).count();
    }
    rideContext->MakeCurrent();  // the ride's objects go with their own context current
    const auto n = static_cast<double>(state.iterations());
    state.counters["ride_ms"] = rideMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["ride_fps"] = 1000.0 * n / rideMs;
    state.counters["bare_fps"] = 1000.0 * n / bareMs;
    state.counters["ride/bare"] = bareMs / rideMs;
}
BENCHMARK(BM_RideAgainstBare)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kTimedFrames);

// One PNG every 60 frames (a second of the ride) through the off-frame capture.
void BM_RideFrameWithCapture(benchmark::State& state) {
    Ride ride;
    if (!ride.error.empty()) {
        state.SkipWithError(ride.error.c_str());
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() / "wasp-bench-ride-frames";
    std::filesystem::create_directories(dir);
    std::vector<double> ms;
    {
        engine::FrameCapture capture(ride.runtime->Get<engine::RenderSystem>());
        long n = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            ride.Frame();
            capture.Poll();
            if (++n % 60 == 0)
                (void)capture.Capture(
                    (dir / ("frame_" + std::to_string(n % 600) + ".png")).string());
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        capture.Finish();
        state.counters["queueWaits"] = capture.GetStats().queueFullWaits;
        state.counters["written"] = capture.GetStats().written;
    }
    std::filesystem::remove_all(dir);
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
    };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["p99/p50"] = at(0.99) / at(0.5);
}
BENCHMARK(BM_RideFrameWithCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(20.0);

}  // namespace

BENCHMARK_MAIN();
