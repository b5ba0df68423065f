/*
 * Makes the physics components known to the type registry under the names given here, and gives a
 * runtime its Physics object.
 */
#include "engine/physics/PhysicsModule.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

void PhysicsModule::RegisterTypes(TypeRegistry& registry) const {
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<Rigidbody>("Rigidbody");
    registry.Register<CharacterController>("CharacterController");
}

// Rigidbody::OnCreated fetches Physics from its runtime, so this has to run before any body is
// created.
void PhysicsModule::Install(Runtime& runtime) const { runtime.Install<Physics>(); }

}  // namespace engine
