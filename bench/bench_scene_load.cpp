// Loading the party scene until its first frame is on screen (scene file, models, pictures,
// shaders and uploads), from a fresh run each time so nothing is cached: BM_PartyLoad/0 is the
// shipped party, /1 the party as it was before its models (bench/fixtures/primitive_party.json),
// the baseline in the same run. The budget is 2 s for the shipped party. Only ratios within one
// run mean anything on a shared machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchAssets.h"
#include "app/RegisterAllTypes.h"
#include "engine/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/render/RenderSystem.h"
#include "platform/PlatformModule.h"

namespace {

void BM_PartyLoad(benchmark::State& state) {
    const char* scene = state.range(0) ? "scenes/primitive_party.json" : "scenes/party.json";
    for (auto _ : state) {
        engine::RuntimeOptions o;
        o.logToStderr = false;
        o.dataDir = "/tmp/wasp-bench-load-data";
        o.assetsDir = BenchAssets::Folder("load");
        engine::ModuleList modules = engine::Engine::Modules();
        modules.push_back(std::make_shared<platform::PlatformModule>());
        auto rt = std::make_unique<engine::Runtime>(o, std::move(modules));
        app::RegisterAllTypes(rt->Types());
        auto& render = rt->Get<engine::RenderSystem>();
        if (auto s = render.UseHeadless(1280, 720); !s) {
            state.SkipWithError(s.Error().c_str());
            return;
        }
        rt->Scenes().SetBuildList({{"party", scene}});

        const auto start = std::chrono::steady_clock::now();
        if (!rt->Scenes().LoadSceneNow(0)) {
            state.SkipWithError("the party scene did not load");
            return;
        }
        rt->Step();
        render.Context()->Present();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_PartyLoad)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
