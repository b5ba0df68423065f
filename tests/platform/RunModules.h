#pragma once

#include <memory>

#include "engine/Engine.h"
#include "platform/PlatformModule.h"

// The modules of a test run above the engine: the engine's own and the platform's, with the
// null backends.
inline engine::ModuleList RunModules() {
    engine::ModuleList modules = engine::Engine::Modules();
    modules.push_back(std::make_shared<platform::PlatformModule>());
    return modules;
}
