#pragma once

#include "engine/core/Module.h"

namespace engine {

// Device input, sampled at the start of each frame.
class InputModule : public Module {
  public:
    std::string_view Name() const override { return "input"; }
    void Install(Runtime& runtime) const override;
};

}  // namespace engine
