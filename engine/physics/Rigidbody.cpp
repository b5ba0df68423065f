/*
 * Holds the state that moves a body and the ways to change it. AddForce either changes velocity at
 * once or adds to a pending acceleration that waits until TakePendingAcceleration collects and
 * clears it.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Physics.h"

namespace engine {

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("mass", &Rigidbody::mass);
    t.Field("drag", &Rigidbody::drag);
    t.Field("friction", &Rigidbody::friction);
    t.Field("bounciness", &Rigidbody::bounciness);
    t.Field("velocity", &Rigidbody::velocity);
    t.Method("Stop", &Rigidbody::Stop);
}

// NaN fails the first comparison and infinity the second, so AddForce can divide by the result
// without a check of its own.
float Rigidbody::EffectiveMass() const {
    return (mass > 0.0f && std::isfinite(mass)) ? mass : 1.0f;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    // Both targets are running sums, so a single NaN or infinity let in here would stay in them.
    if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z)) return;
    switch (mode) {
        case ForceMode::kForce:
            // The sum holds force / mass with no time step in it; calls made before the next
            // collection add up.
            pendingAcceleration_ += force / EffectiveMass();
            break;
        case ForceMode::kAcceleration:
            pendingAcceleration_ += force;
            break;
        case ForceMode::kImpulse:
            // With mass 2, an impulse of 10 along x adds 5 to velocity.x.
            velocity += force / EffectiveMass();
            break;
        case ForceMode::kVelocityChange:
            velocity += force;
            break;
    }
}

void Rigidbody::Stop() {
    velocity = Vec3(0.0f);
    // Without this, forces gathered before the call would set the body moving again.
    pendingAcceleration_ = Vec3(0.0f);
}

void Rigidbody::OnCreated() { GetRuntime().Get<Physics>().Register(*this); }

}  // namespace engine
