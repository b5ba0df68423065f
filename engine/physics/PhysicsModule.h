#pragma once

#include "engine/core/Module.h"

namespace engine {

// Collider, rigid body and character controller component types, and the physics world that
// steps and reports contacts in the contact step.
class PhysicsModule : public Module {
  public:
    std::string_view Name() const override { return "physics"; }
    void RegisterTypes(TypeRegistry& registry) const override;
    void Install(Runtime& runtime) const override;
};

}  // namespace engine
