// Cost of the phone intro's seven baked tracks per frame, and heap allocations per frame once
// they have loaded their tables (the playback step should make none).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "AllocationCounter.cpp.inc"
#include "AllocationCounter.h"
#include "baked/GameDisplayScript.h"
#include "baked/Main_Camera_GameDisplayScript_t.h"
#include "baked/Main_Camera_GameDisplayScript_texT.h"
#include "baked/Main_Camera_Transform_localPosition.h"
#include "baked/Main_Camera_Transform_localRotation.h"
#include "baked/phone_Renderer_enabled.h"
#include "baked/phone_Transform_localPosition.h"
#include "baked/phone_Transform_localRotation.h"
#include "engine/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"

namespace {

// range(0): 1 keeps the overlay drawing its picture on the GUI pass, 0 switches it off so
// only the tracks remain.
void BM_SevenTracksPerFrame(benchmark::State& state) {
    engine::RuntimeOptions o;
    const char* assets = std::getenv("WASP_ASSETS");
    o.assetsDir = assets ? assets : "assets";
    o.logToStderr = false;
    o.fixedRawStep = 1.0f / 60.0f;
    engine::Runtime rt(o, engine::Engine::Modules());
    auto& phone = rt.CreateObject("phone");
    phone.AddComponent<engine::MeshRenderer>();
    phone.AddComponent<baked::phone_Renderer_enabled>();
    phone.AddComponent<baked::phone_Transform_localPosition>();
    phone.AddComponent<baked::phone_Transform_localRotation>();
    auto& camera = rt.CreateObject("Main Camera");
    auto& display = camera.AddComponent<baked::GameDisplayScript>();
    display.SetEnabled(state.range(0) != 0);
    camera.AddComponent<baked::Main_Camera_Transform_localPosition>();
    camera.AddComponent<baked::Main_Camera_Transform_localRotation>();
    camera.AddComponent<baked::Main_Camera_GameDisplayScript_t>();
    auto& texT = camera.AddComponent<baked::Main_Camera_GameDisplayScript_texT>();
    rt.RunFrames(2);
    if (texT.animVar.empty()) state.SkipWithError("tables did not load (set WASP_ASSETS)");
    long long frames = 0;
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        rt.Step();
        ++frames;
    }
    state.counters["allocs/frame"] =
        frames ? double(bench::allocations.load() - before) / double(frames) : 0.0;
    state.counters["frame position"] = texT.numFrame;
}
BENCHMARK(BM_SevenTracksPerFrame)->Arg(1)->Arg(0);

// The same frames with nothing on them: the engine's own share of the figures above.
void BM_EmptyFrame(benchmark::State& state) {
    engine::RuntimeOptions o;
    o.logToStderr = false;
    o.fixedRawStep = 1.0f / 60.0f;
    engine::Runtime rt(o, engine::Engine::Modules());
    rt.CreateObject("phone").AddComponent<engine::MeshRenderer>();
    rt.CreateObject("Main Camera");
    rt.RunFrames(2);
    long long frames = 0;
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        rt.Step();
        ++frames;
    }
    state.counters["allocs/frame"] =
        frames ? double(bench::allocations.load() - before) / double(frames) : 0.0;
}
BENCHMARK(BM_EmptyFrame);

void BM_FramePositionRule(benchmark::State& state) {
    float now = 0.0f;
    for (auto _ : state) {
        now += 1.0f / 60.0f;
        if (now > 12.0f) now = 0.0f;
        benchmark::DoNotOptimize(baked::BakedFrameAt(now, 0.0f, 0.016666668f, 560));
    }
}
BENCHMARK(BM_FramePositionRule);

}  // namespace

BENCHMARK_MAIN();
