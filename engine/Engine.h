#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Backends.h"
#include "engine/core/Module.h"
#include "engine/core/Result.h"
#include "engine/core/RuntimeOptions.h"

namespace engine {

class Runtime;

// The composition root: the engine's modules, listed once, and the runs built from them.
class Engine {
  public:
    // The engine's modules in the order their services are made and, within one frame step,
    // their hooks run (docs/architecture.md).
    static ModuleList Modules();
    // The same list without the named modules, for runs that do not need them (a run with no
    // sound has no reason to mix silence every frame).
    static ModuleList ModulesWithout(std::initializer_list<std::string_view> names);

    // A run of the engine's modules followed by `system` (the layers above the engine), with
    // its backends chosen. A failure when a backend cannot start.
    static Result<std::unique_ptr<Runtime>> CreateRun(RuntimeOptions options,
                                                      const Backends& backends, ModuleList system);
    // A run with the null backends, as tests use it.
    static std::unique_ptr<Runtime> CreateRun(RuntimeOptions options = {}, ModuleList system = {});
};

}  // namespace engine
