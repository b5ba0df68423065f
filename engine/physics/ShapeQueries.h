#pragma once

#include "engine/core/Ray.h"
#include "engine/physics/WorldShape.h"

namespace engine {

// How two shapes meet. `normal` points from the second shape towards the first: moving the
// first by normal x depth separates them. A negative depth is a gap, reported only within the
// margin asked for.
struct ShapeContact {
    Vec3 normal{0, 1, 0};
    float depth = 0.0f;
    Vec3 point{0.0f};
};

// Geometry of the collider shapes: ray casts and overlap tests.
class ShapeQueries {
  public:
    // `direction` must be unit length. A ray that starts inside a shape does not hit it.
    static bool Raycast(const WorldShape& shape, const Ray& ray, float maxDistance, float& distance,
                        Vec3& normal);
    // True when the shapes overlap or lie closer than `margin`.
    static bool Contact(const WorldShape& a, const WorldShape& b, float margin, ShapeContact& out);

    static Vec3 ClosestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p);
    static Vec3 ClosestPointOnBox(const WorldShape& box, const Vec3& p);
    static void ClosestSegmentPoints(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2,
                                     Vec3& c1, Vec3& c2);
};

}  // namespace engine
