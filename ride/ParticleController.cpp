#include "ride/ParticleController.h"

#include <vector>

namespace ride {

void ParticleController::Describe(engine::TypeBuilder<ParticleController>& t) {
    t.Field("dist", &ParticleController::dist);
}

// Buffer indices count from the start of the whole buffer, so older live particles shift the
// row; the scene relies on that look.
void ParticleController::SetParticlePosition(engine::ParticleSystem* curParticle, int count) {
    if (!curParticle) return;
    curParticle->Emit(count);
    std::vector<engine::Particle> buffer;
    const int n = curParticle->GetParticles(buffer);
    const int h = -count / 2;
    for (int i = n - 1; i >= n - count && i >= 0; --i)
        buffer[i].position =
            engine::Vec3(static_cast<float>(h) * dist + static_cast<float>(i) * dist, 0.0f, 0.0f);
    curParticle->SetParticles(buffer, n);
}

}  // namespace ride
