#pragma once

namespace engine {

class TypeRegistry;

// Collider, rigid body and character controller component types.
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace engine
