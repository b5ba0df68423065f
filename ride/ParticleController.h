#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeBuilder.h"
#include "engine/particles/ParticleSystem.h"

namespace ride {

// Emits a burst and lines the new particles up in a row along x.
class ParticleController : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<ParticleController>& t);

    void SetParticlePosition(engine::ParticleSystem* curParticle, int count);

    float dist = 1.0f;
};

}  // namespace ride
