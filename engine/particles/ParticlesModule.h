#pragma once

#include "engine/core/Module.h"

namespace engine {

// The particle system component type and the particle world, which steps the systems after
// the clips (in the same frame step) and draws them in camera.
class ParticlesModule : public Module {
  public:
    std::string_view Name() const override { return "particles"; }
    void RegisterTypes(TypeRegistry& registry) const override;
    void Install(Runtime& runtime) const override;
};

}  // namespace engine
