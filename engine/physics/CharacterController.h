#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// Which sides a move ran into something on.
enum CollisionFlags : int {
    kCollisionNone = 0,
    kCollisionSides = 1,
    kCollisionAbove = 2,
    kCollisionBelow = 4,
};

// An upright capsule moved by code: slides along solid colliders, climbs nothing. Gravity is
// the caller's: add it to the motion.
class CharacterController : public Collider {
  public:
    static void Describe(TypeBuilder<CharacterController>& t);

    float radius = 0.5f;
    float height = 2.0f;
    float slopeLimitDegrees = 45.0f;  // steeper contacts count as sides

    // Moves by `motion` (world units) and returns the CollisionFlags bits met on the way.
    int Move(const Vec3& motion);
    bool IsGrounded() const { return isGrounded_; }
    int Flags() const { return flags_; }
    // World speed of the last move (motion made / frame step).
    Vec3 Velocity() const { return velocity_; }

    WorldShape GetWorldShape() const override;

  private:
    bool isGrounded_ = false;
    int flags_ = kCollisionNone;
    Vec3 velocity_{0.0f};
};

}  // namespace engine
