/*
 * Places a sphere collider in the world for the physics code: the centre goes through the full
 * transform, the radius through the scale alone.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Inherit<Collider>();
    t.Field("radius", &SphereCollider::radius);
}

WorldShape SphereCollider::GetWorldShape() const {
    const Transform& tr = GetTransform();
    // Absolute scale keeps mirrored objects from shrinking the radius: scale (-2, 1, 1) with
    // radius 0.5 gives 1.
    const Vec3 s = glm::abs(tr.LossyScale());
    return WorldShape::Sphere(tr.TransformPoint(center),
                              std::abs(radius) * std::max({s.x, s.y, s.z}));
}

}  // namespace engine
