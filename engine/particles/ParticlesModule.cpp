/*
 * Registers the particle component type and installs the particle world into the runtime, where
 * its constructor hooks it into the frame.
 */
#include "engine/particles/ParticlesModule.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleWorld.h"

namespace engine {

void ParticlesModule::RegisterTypes(TypeRegistry& registry) const {
    registry.Register<ParticleSystem>("ParticleSystem");
}

void ParticlesModule::Install(Runtime& runtime) const { runtime.Install<ParticleWorld>(); }

}  // namespace engine
