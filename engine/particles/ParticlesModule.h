#pragma once

namespace engine {

class TypeRegistry;

// The particle system component type.
void RegisterParticleTypes(TypeRegistry& registry);

}  // namespace engine
