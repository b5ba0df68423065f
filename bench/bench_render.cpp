// A stereo frame (two half-width eye cameras) of a scene of 200 lit objects at 1280 x 720 on
// the headless renderer, with and without each eye's lens-distortion pass.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace {

// Draws the same scene with the lens pass off (argument 0) or on (argument 1), so the difference
// between the two results is the cost of the pass. Two cameras share one render target, and
// LensStep, when attached to a camera's object, copies that camera's image through the lens
// material. One untimed step comes first, then each timed iteration steps the runtime and
// presents.
class LensStep : public engine::Component {
  public:
    bool OnRenderImage(engine::RenderTarget& source, engine::RenderTarget& destination) override {
        // The result tells the caller whether the blit succeeded; a failure is passed on, not
        // hidden.
        return GetRuntime()
            .Get<engine::RenderSystem>()
            .Blit(source, destination, material.get())
            .IsOk();
    }
    std::shared_ptr<engine::Material> material;
};

void BM_StereoFrame200(benchmark::State& state) {
    const bool distortion = state.range(0) != 0;
    engine::RuntimeOptions o;
    o.logToStderr = false;
    o.dataDir = "/tmp/wasp-bench-data";
    engine::Runtime rt(o, engine::Engine::Modules());
    auto& rs = rt.Get<engine::RenderSystem>();
    if (auto s = rs.UseHeadless(1280, 720); !s) {
        state.SkipWithError(s.Error().c_str());
        return;
    }
    auto lens = std::make_shared<engine::Material>("LensDistortion");
    lens->SetFloat("_k", 0.55f);
    lens->SetFloat("_kcube", 0.55f);
    for (int eye = 0; eye < 2; ++eye) {
        engine::SceneObject& o = rt.CreateObject(eye == 0 ? "LeftEye" : "RightEye");
        o.GetTransform().SetPosition({eye == 0 ? -0.03f : 0.03f, 0, 0});
        auto& cam = o.AddComponent<engine::Camera>();
        // The rectangle is in fractions of the target: eye 0 covers x from 0 to 0.5 and eye 1 from
        // 0.5 to 1, or 640 of the 1280 pixels each.
        cam.viewportRect = {eye * 0.5f, 0, 0.5f, 1};
        cam.clearMode = engine::CameraClear::kSolidColor;
        // Both eyes point at one material, so a change to its values affects both.
        if (distortion) o.AddComponent<LensStep>().material = lens;
    }
    rt.CreateObject("Sun").AddComponent<engine::Light>().GetTransform().SetEulerAngles({40, 20, 0});
    std::shared_ptr<const engine::Mesh> meshes[] = {
        std::make_shared<engine::Mesh>(engine::MeshFactory::Box()),
        std::make_shared<engine::Mesh>(engine::MeshFactory::Sphere())};
    for (int i = 0; i < 200; ++i) {
        engine::SceneObject& o = rt.CreateObject("Thing");
        // Integer division makes a grid of 20 columns and 10 rows centred on the axis, in three
        // depths. Object 0 sits at (-7.6, -3.6, 8) and object 199 at (7.6, 3.6, 9).
        o.GetTransform().SetPosition(
            {(i % 20 - 9.5f) * 0.8f, (i / 20 - 4.5f) * 0.8f, 8.0f + i % 3});
        o.AddComponent<engine::MeshFilter>().SetMesh(meshes[i % 2]);
        // Each object gets its own material while the two meshes are shared, so the scene has 200
        // materials.
        auto m = std::make_shared<engine::Material>("Lit");
        m->SetColor({(i % 7) / 7.0f, (i % 5) / 5.0f, 0.8f, 1});
        o.AddComponent<engine::MeshRenderer>().SetSharedMaterial(m);
    }
    // Keeps the work of the first frame out of the timing.
    rt.Step();
    for (auto _ : state) {
        rt.Step();
        rs.Context()->Present();  // waits for the frame to finish
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StereoFrame200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
