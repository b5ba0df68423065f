#pragma once

#include "engine/core/Module.h"

namespace engine {

// Clip player and animator component types, clip assets ("clips/x.json"), and the animation
// system that advances the players in the clip step.
class AnimModule : public Module {
  public:
    std::string_view Name() const override { return "anim"; }
    void RegisterTypes(TypeRegistry& registry) const override;
    void RegisterLoaders(AssetStore& assets) const override;
    void Install(Runtime& runtime) const override;
};

}  // namespace engine
