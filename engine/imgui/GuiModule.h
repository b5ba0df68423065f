#pragma once

#include "engine/core/Module.h"

namespace engine {

// The immediate GUI: its pass brackets the components' GUI hooks, and it draws last, over
// the canvases.
class GuiModule : public Module {
  public:
    std::string_view Name() const override { return "imgui"; }
    void Install(Runtime& runtime) const override;
};

}  // namespace engine
