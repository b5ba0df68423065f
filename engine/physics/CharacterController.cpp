/*
 * Moves an upright capsule in short steps and lets the physics world push it out of whatever it
 * enters. Sliding comes from that push: it cancels the part of the motion going into a surface and
 * leaves the rest. The contact normals gathered on the way become the collision flags, and the
 * grounded state follows from them.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Physics.h"

namespace engine {

void CharacterController::Describe(TypeBuilder<CharacterController>& t) {
    t.Inherit<Collider>();
    t.Field("radius", &CharacterController::radius);
    t.Field("height", &CharacterController::height);
    // Registered under a shorter name than the member has.
    t.Field("slopeLimit", &CharacterController::slopeLimitDegrees);
}

WorldShape CharacterController::GetWorldShape() const {
    const Transform& tr = GetTransform();
    const Vec3 s = glm::abs(tr.LossyScale());
    const float r = std::abs(radius) * std::max(s.x, s.z);
    // Distance from the centre to either cap's centre: height 2 and radius 0.5 give 0.5. A height
    // below two radii gives 0, a sphere.
    const float half = std::max(0.0f, std::abs(height) * s.y * 0.5f - r);
    const Vec3 c = tr.TransformPoint(center);
    // The offset runs along world y, so the capsule stays upright when its owner tilts.
    return WorldShape::Capsule(c - Vec3(0, half, 0), c + Vec3(0, half, 0), r);
}

int CharacterController::Move(const Vec3& motion) {
    flags_ = kCollisionNone;
    if (!IsActiveAndEnabled() || !std::isfinite(motion.x) || !std::isfinite(motion.y) ||
        !std::isfinite(motion.z)) {
        isGrounded_ = false;
        return flags_;
    }
    Transform& tr = GetTransform();
    Physics& physics = GetRuntime().Get<Physics>();
    const Vec3 start = tr.Position();
    WorldShape shape = GetWorldShape();
    // Steps no longer than half the radius, so thin walls are not skipped.
    const float stepLength = std::max(0.01f, shape.radius * 0.5f);
    // Radius 0.5 gives steps of 0.25, so a motion of 1 takes four. Zero motion still runs one
    // step, which resolves existing overlaps.
    const int steps =
        std::clamp(static_cast<int>(std::ceil(glm::length(motion) / stepLength)), 1, 64);
    const float groundCos = std::cos(Math::Clamp(slopeLimitDegrees, 0.0f, 90.0f) * Math::kDeg2Rad);
    std::vector<Vec3> normals;
    Vec3 pos = start;
    for (int i = 0; i < steps; ++i) {
        pos += motion / static_cast<float>(steps);
        tr.SetPosition(pos);
        shape = GetWorldShape();
        normals.clear();
        pos += physics.ResolveOverlaps(*this, shape, &normals);
        tr.SetPosition(pos);
        for (const Vec3& n : normals) {
            // Normals point towards the capsule, so a floor's points up. At 45 degrees the
            // threshold is about 0.707. Flags add up over the steps.
            if (n.y >= groundCos - 1e-4f)
                flags_ |= kCollisionBelow;
            else if (n.y <= -groundCos + 1e-4f)
                flags_ |= kCollisionAbove;
            else
                flags_ |= kCollisionSides;
        }
    }
    isGrounded_ = (flags_ & kCollisionBelow) != 0;
    const float dt = GetRuntime().GetTime().deltaTime;
    // Uses the distance really covered, so running into a wall lowers the reported velocity.
    velocity_ = dt > 0.0f ? (pos - start) / dt : Vec3(0.0f);
    return flags_;
}

}  // namespace engine
