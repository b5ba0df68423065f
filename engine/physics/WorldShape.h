#pragma once

#include "engine/core/Math.h"

namespace engine {

enum class ShapeKind { kSphere, kBox, kCapsule };

// A collider's shape placed in the world. Spheres and capsules are rounded segments (a sphere's
// two ends coincide); boxes are oriented, with unit axes and half extents along them.
struct WorldShape {
    ShapeKind kind = ShapeKind::kSphere;
    Vec3 center{0.0f};
    Vec3 axes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
    Vec3 halfExtents{0.0f};
    Vec3 segmentA{0.0f};
    Vec3 segmentB{0.0f};
    float radius = 0.0f;

    static WorldShape Sphere(const Vec3& c, float r);
    static WorldShape Capsule(const Vec3& a, const Vec3& b, float r);
    static WorldShape Box(const Vec3& c, const Quat& rotation, const Vec3& halfExtents);

    bool Rounded() const { return kind != ShapeKind::kBox; }
    // Axis-aligned bounds, grown by `margin` on every side.
    void Bounds(float margin, Vec3& lo, Vec3& hi) const;
};

}  // namespace engine
