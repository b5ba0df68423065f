#pragma once

#include "engine/core/Module.h"

namespace engine {

// The canvas UI and event system component types, the canvases' draw source (in camera and
// overlay) and their font cache.
class CanvasModule : public Module {
  public:
    std::string_view Name() const override { return "canvas"; }
    void RegisterTypes(TypeRegistry& registry) const override;
    void Install(Runtime& runtime) const override;
};

}  // namespace engine
