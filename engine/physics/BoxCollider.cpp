/*
 * Supplies physics with an oriented box, rebuilt from the transform on each call so that it
 * follows the object.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.Inherit<Collider>();
    t.Field("size", &BoxCollider::size);
}

WorldShape BoxCollider::GetWorldShape() const {
    const Transform& tr = GetTransform();
    // Half extents use the scale's magnitude, so mirroring keeps them positive: size 2 at scale -3
    // gives 3.
    return WorldShape::Box(tr.TransformPoint(center), tr.Rotation(),
                           size * 0.5f * glm::abs(tr.LossyScale()));
}

}  // namespace engine
