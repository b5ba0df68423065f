/*
 * Builds world-space shapes from plain numbers and gives their axis-aligned bounds, with spheres
 * and capsules sharing one segment-based path.
 */
#include "engine/physics/WorldShape.h"

#include <cmath>

namespace engine {

WorldShape WorldShape::Sphere(const Vec3& c, float r) {
    WorldShape s;
    s.kind = ShapeKind::kSphere;
    // Both ends sit on the centre, so Bounds can treat a sphere as a capsule of zero length.
    s.center = s.segmentA = s.segmentB = c;
    s.radius = r;
    return s;
}

WorldShape WorldShape::Capsule(const Vec3& a, const Vec3& b, float r) {
    WorldShape s;
    s.kind = ShapeKind::kCapsule;
    s.center = (a + b) * 0.5f;
    s.segmentA = a;
    s.segmentB = b;
    s.radius = r;
    return s;
}

WorldShape WorldShape::Box(const Vec3& c, const Quat& rotation, const Vec3& halfExtents) {
    WorldShape s;
    s.kind = ShapeKind::kBox;
    s.center = c;
    s.axes[0] = rotation * Vec3(1, 0, 0);
    s.axes[1] = rotation * Vec3(0, 1, 0);
    s.axes[2] = rotation * Vec3(0, 0, 1);
    s.halfExtents = glm::abs(halfExtents);
    return s;
}

void WorldShape::Bounds(float margin, Vec3& lo, Vec3& hi) const {
    Vec3 extent;
    if (kind == ShapeKind::kBox) {
        // Each world axis sums what the three box axes reach along it. A unit half-extent box
        // turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 in x.
        for (int i = 0; i < 3; ++i)
            extent[i] = std::abs(axes[0][i]) * halfExtents.x +
                        std::abs(axes[1][i]) * halfExtents.y + std::abs(axes[2][i]) * halfExtents.z;
        lo = center - extent;
        hi = center + extent;
    } else {
        lo = glm::min(segmentA, segmentB) - Vec3(radius);
        hi = glm::max(segmentA, segmentB) + Vec3(radius);
    }
    lo -= Vec3(margin);
    hi += Vec3(margin);
}

}  // namespace engine
