#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/GlContext.h"

namespace engine {

// What a run draws and sounds through, chosen when it is built. The defaults draw and sound
// nothing, so scene logic runs in tests without a GPU context or an audio device.
struct Backends {
    enum class Render { kNull, kHeadless, kWindow };
    enum class Audio { kNull, kDevice, kWavFile };

    Render render = Render::kNull;
    int width = 1280;  // headless framebuffer
    int height = 720;
    GlContext::WindowOptions window;
    // A window that cannot open leaves a headless run (with a warning) instead of failing.
    bool windowFallsBackToHeadless = false;

    Audio audio = Audio::kNull;  // kDevice sounds only with a window
    std::string wavPath;         // Audio::kWavFile

    // Added to the run's log before the backends start, so their warnings reach them.
    std::vector<std::shared_ptr<LogSink>> logSinks;
};

}  // namespace engine
