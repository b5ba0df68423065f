#include "engine/particles/ParticlesModule.h"

#include "engine/core/TypeBuilder.h"
#include "engine/particles/ParticleSystem.h"

namespace engine {

void RegisterParticleTypes(TypeRegistry& registry) {
    registry.Register<ParticleSystem>("ParticleSystem");
}

}  // namespace engine
