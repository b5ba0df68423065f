#include "engine/Engine.h"

#include <algorithm>

#include "engine/anim/AnimModule.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSystem.h"
#include "engine/canvas/CanvasModule.h"
#include "engine/core/Runtime.h"
#include "engine/imgui/GuiModule.h"
#include "engine/input/InputModule.h"
#include "engine/model/ModelModule.h"
#include "engine/particles/ParticlesModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {

Status UseBackends(Runtime& run, const Backends& backends) {
    RenderSystem& render = run.Get<RenderSystem>();
    bool headless = backends.render == Backends::Render::kHeadless;
    if (backends.render == Backends::Render::kWindow) {
        if (auto st = render.UseWindow(backends.window); !st) {
            if (!backends.windowFallsBackToHeadless) return st.WithContext("cannot open a window");
            run.GetLog().Warning("no window (" + st.Error() + "): running headless");
            headless = true;
        }
    }
    if (headless)
        if (auto st = render.UseHeadless(backends.width, backends.height); !st)
            return st.WithContext("cannot start headless rendering");
    AudioSystem& audio = run.Get<AudioSystem>();
    // A missing device or an unwritable file leaves the null output: the run goes on silent.
    if (backends.audio == Backends::Audio::kWavFile)
        (void)audio.UseWavFile(backends.wavPath);  // logged by the audio system
    else if (backends.audio == Backends::Audio::kDevice &&
             render.Backend() == RenderBackend::kWindow)
        (void)audio.UseSdlDevice();  // the device goes with the window: a fallback run stays silent
    return {};
}

}  // namespace

ModuleList Engine::Modules() {
    // Render comes before the modules that draw through it; particles step after the clips
    // in the same step, since clip events start them.
    return {
        std::make_shared<InputModule>(),      // 2. input sampled
        std::make_shared<PhysicsModule>(),    // 3. contacts
        std::make_shared<AnimModule>(),       // 7. clip players
        std::make_shared<RenderModule>(),     // 9. cameras draw
        std::make_shared<ModelModule>(),      // models: loaders and skinned meshes, after render
        std::make_shared<ParticlesModule>(),  // 7. particles, after the clips; drawn in camera
        std::make_shared<CanvasModule>(),     // 9. canvases, in camera and over the cameras
        std::make_shared<GuiModule>(),        // 10. GUI pass; drawn over the canvases
        std::make_shared<AudioModule>(),      // 12. mixed at frame end
    };
}

ModuleList Engine::ModulesWithout(std::initializer_list<std::string_view> names) {
    ModuleList kept;
    for (auto& m : Modules())
        if (std::find(names.begin(), names.end(), m->Name()) == names.end())
            kept.push_back(std::move(m));
    return kept;
}

Result<std::unique_ptr<Runtime>> Engine::CreateRun(RuntimeOptions options, const Backends& backends,
                                                   ModuleList system) {
    ModuleList modules = Modules();
    for (auto& m : system) modules.push_back(std::move(m));
    auto run = std::make_unique<Runtime>(std::move(options), std::move(modules));
    for (const auto& sink : backends.logSinks) run->GetLog().AddSink(sink);
    if (Status started = UseBackends(*run, backends); !started) return started;
    return run;
}

std::unique_ptr<Runtime> Engine::CreateRun(RuntimeOptions options, ModuleList system) {
    // The null backends always start.
    return CreateRun(std::move(options), Backends{}, std::move(system)).TakeValue();
}

}  // namespace engine
