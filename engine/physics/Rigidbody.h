#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class ForceMode {
    kForce,           // mass x acceleration, over the next step
    kImpulse,         // mass x velocity change, at once
    kVelocityChange,  // at once, whatever the mass
    kAcceleration,    // over the next step, whatever the mass
};

// A body that physics moves: gravity, forces and velocity, pushed out of the solid colliders
// it runs into. Bodies turn only when code turns them. A kinematic body is left where code or
// clips put it (it still reports contacts and pushes the others).
class Rigidbody : public Component {
  public:
    static void Describe(TypeBuilder<Rigidbody>& t);

    bool useGravity = true;
    bool isKinematic = false;
    float mass = 1.0f;
    float drag = 0.0f;        // linear damping per second
    float friction = 0.6f;    // tangential slowdown against what it rests on
    float bounciness = 0.0f;  // share of the approach speed given back on impact
    Vec3 velocity{0.0f};

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::kForce);
    // Sets velocity to zero and forgets pending forces.
    void Stop();
    // A mass of zero, negative or not finite reads as 1.
    float EffectiveMass() const;
    // Force x step / mass gathered since the last step, applied by the next one.
    Vec3 PendingAcceleration() const { return pendingAcceleration_; }
    void TakePendingAcceleration(Vec3& out) {
        out = pendingAcceleration_;
        pendingAcceleration_ = Vec3(0.0f);
    }

    void OnCreated() override;

  private:
    Vec3 pendingAcceleration_{0.0f};
};

}  // namespace engine
