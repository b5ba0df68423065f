// Cost of the clip step per playing clip per frame: players each loop a clip of eight curves
// (position, euler rotation and scale on two child transforms, a float and a vector field on
// a component) with an event per loop.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Engine.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"

namespace {

class Wing : public engine::Component {
  public:
    // The strings here are the names the clip's JSON uses in "field" and "method", so renaming one
    // means changing kClip too. beats is left out, since no curve drives it.
    static void Describe(engine::TypeBuilder<Wing>& t) {
        t.Field("flap", &Wing::flap);
        t.Field("tint", &Wing::tint);
        t.Method("Beat", &Wing::Beat);
    }
    void Beat() { ++beats; }
    float flap = 0;
    engine::Vec3 tint{0};
    long beats = 0;
};

// The first number of a key is its time in seconds and the rest are the value: one number for
// flap, three for a vector. Position, rotation and flap end on their starting value, while scale
// and tint jump back when the clip wraps.
const char* kClip = R"({"name": "fly", "length": 2, "wrap": "loop", "curves": [
  {"path": "L", "component": "Transform", "field": "localPosition",
   "keys": [[0, 0, 0, 0], [0.5, 0, 1, 0], [1, 0, 0, 0], [1.5, 0, -1, 0], [2, 0, 0, 0]]},
  {"path": "L", "component": "Transform", "field": "localRotation",
   "keys": [[0, 0, 0, 0], [1, 0, 0, 60], [2, 0, 0, 0]]},
  {"path": "L", "component": "Transform", "field": "localScale", "keys": [[0, 1, 1, 1], [2, 2, 2, 2]]},
  {"path": "R", "component": "Transform", "field": "localPosition",
   "keys": [[0, 0, 0, 0], [0.5, 0, 1, 0], [1, 0, 0, 0], [1.5, 0, -1, 0], [2, 0, 0, 0]]},
  {"path": "R", "component": "Transform", "field": "localRotation",
   "keys": [[0, 0, 0, 0], [1, 0, 0, -60], [2, 0, 0, 0]]},
  {"path": "R", "component": "Transform", "field": "localScale", "keys": [[0, 1, 1, 1], [2, 2, 2, 2]]},
  {"component": "Wing", "field": "flap", "keys": [[0, 0], [1, 1], [2, 0]]},
  {"component": "Wing", "field": "tint", "keys": [[0, 0, 0, 0], [2, 1, 1, 1]]}],
  "events": [{"time": 1, "method": "Beat"}]})";

void BM_ClipStepPerClip(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    engine::RuntimeOptions o;
    o.logToStderr = false;
    o.dataDir = "/tmp/wasp-bench-data";
    engine::Runtime rt(o, engine::Engine::Modules());
    // Wing is registered before Parse, which is given the type registry and meets Wing's fields by
    // name.
    rt.Types().Register<Wing>("Wing");
    auto clip = engine::AnimationClip::Parse(kClip, rt.Types(), "fly");
    if (!clip) {
        state.SkipWithError(clip.Error().c_str());
        return;
    }
    for (int i = 0; i < players; ++i) {
        auto& wasp = rt.CreateObject("wasp" + std::to_string(i));
        // The children's names must match the "L" and "R" paths in the clip. The two Wing curves
        // have no path, and Wing sits beside the player on the parent.
        rt.CreateObject("L", &wasp.GetTransform());
        rt.CreateObject("R", &wasp.GetTransform());
        wasp.AddComponent<Wing>();
        auto& player = wasp.AddComponent<engine::ClipPlayer>();
        player.AddClip(*clip, "fly");
        player.Play("fly");
    }
    auto& clips = rt.Get<engine::AnimationSystem>();
    // Ten untimed steps keep first-step work out of the measurement.
    for (int i = 0; i < 10; ++i) clips.Step(1.0f / 60.0f);
    long long steps = 0;
    for (auto _ : state) {
        clips.Step(1.0f / 60.0f);
        ++steps;
    }
    // The rate is clip steps per second, and inverting it gives seconds per clip step. With 1000
    // players, 100 steps in 0.01 s make 100000 clip steps, so 1e-7 s each, which the console
    // prints as 100n.
    state.counters["ns_per_clip"] =
        benchmark::Counter(static_cast<double>(steps) * players,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClipStepPerClip)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CurveSample(benchmark::State& state) {
    engine::RuntimeOptions o;
    o.logToStderr = false;
    o.dataDir = "/tmp/wasp-bench-data";
    engine::Runtime rt(o, engine::Engine::Modules());
    rt.Types().Register<Wing>("Wing");
    auto clip = engine::AnimationClip::Parse(kClip, rt.Types(), "fly");
    const engine::ClipCurve& curve = (*clip)->Curves()[0];
    float t = 0, out[4];
    for (auto _ : state) {
        curve.SampleFloats(t, out);
        benchmark::DoNotOptimize(out);
        // Time moves in small uneven steps so that samples fall between keys as well as near them,
        // then restarts once it has passed the clip's two seconds.
        t = t > 2.0f ? 0.0f : t + 0.013f;
    }
}
BENCHMARK(BM_CurveSample);

}  // namespace

BENCHMARK_MAIN();
