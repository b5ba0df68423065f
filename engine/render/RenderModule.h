#pragma once

#include "engine/core/Module.h"

namespace engine {

// Cameras, renderers, lights and their assets; the render system (null until a backend is
// chosen for the run) and the scene's render settings.
class RenderModule : public Module {
  public:
    std::string_view Name() const override { return "render"; }
    void RegisterTypes(TypeRegistry& registry) const override;
    void RegisterLoaders(AssetStore& assets) const override;
    void Install(Runtime& runtime) const override;
};

}  // namespace engine
