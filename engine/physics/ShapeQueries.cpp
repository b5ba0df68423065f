/*
 * Ray casts, overlap tests and closest-point searches on spheres, capsules and oriented boxes,
 * with no state kept between calls. Raycast picks a solver by shape kind, while Contact sorts a
 * pair into rounded against rounded, rounded against box or box against box. A rounded shape is
 * treated as a segment thickened by a radius, so its contact tests find the closest points first
 * and then compare their distance with the radius. Results leave through reference parameters and
 * count only when a test returns true, since some are written before a later check fails.
 */
#include "engine/physics/ShapeQueries.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Compared with lengths, squared lengths and dot products alike; against a squared length it
// amounts to 0.001 units.
constexpr float kEpsilon = 1e-6f;

// Solves t*t + 2*b*t + k = 0, a form that needs a unit direction. With r = 1 and the origin 3
// units in front of the centre, b = -3 and k = 8, so disc = 1 and t = 2.
bool RaySphere(const Vec3& c, float r, const Ray& ray, float& t) {
    const Vec3 oc = ray.origin - c;
    const float b = glm::dot(oc, ray.direction);
    const float k = glm::dot(oc, oc) - r * r;
    if (k <= 0.0f) return false;  // starts inside
    // The origin is outside by now, so a positive b means the sphere lies behind the ray.
    if (b > 0.0f) return false;
    const float disc = b * b - k;
    if (disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    return t >= 0.0f;
}

// Slab test along the box's own axes: each axis gives the range of t the ray spends between two
// opposite faces, and the ray hits where all three ranges overlap. tNear is the latest entry and
// tFar the earliest exit; the axis that set tNear supplies the normal.
bool RayBox(const WorldShape& box, const Ray& ray, float& t, Vec3& normal) {
    const Vec3 rel = ray.origin - box.center;
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    int nearAxis = -1;
    float nearSign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float o = glm::dot(rel, box.axes[i]);
        const float d = glm::dot(ray.direction, box.axes[i]);
        const float h = box.halfExtents[i];
        // Parallel to this pair of faces, the ray is either outside them for good or not limited
        // by them; dividing by d would be meaningless.
        if (std::abs(d) < kEpsilon) {
            if (o < -h || o > h) return false;
            continue;
        }
        float t1 = (-h - o) / d;
        float t2 = (h - o) / d;
        float sign = -1.0f;  // entering through the negative face
        // Swapped times mean the ray runs against the axis and enters through the positive face.
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        if (t1 > tNear) {
            tNear = t1;
            nearAxis = i;
            nearSign = sign;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    if (nearAxis < 0 || tNear < 0.0f) return false;  // parallel to all axes, or starts inside
    t = tNear;
    normal = box.axes[nearAxis] * nearSign;
    return true;
}

// Takes the nearest of the hits on the two end spheres and the side. Whole spheres can be tested
// because any part inside the cylinder lies behind the side hit.
bool RayCapsule(const WorldShape& cap, const Ray& ray, float& t) {
    const Vec3 a = cap.segmentA, b = cap.segmentB;
    const float r = cap.radius;
    const Vec3 nearest = ShapeQueries::ClosestPointOnSegment(a, b, ray.origin);
    if (glm::dot(ray.origin - nearest, ray.origin - nearest) <= r * r) return false;
    bool hit = false;
    float best = std::numeric_limits<float>::infinity();
    float ts;
    if (RaySphere(a, r, ray, ts) && ts < best) best = ts, hit = true;
    if (RaySphere(b, r, ray, ts) && ts < best) best = ts, hit = true;
    // The side: a cylinder between the ends.
    const Vec3 ba = b - a;
    const Vec3 oa = ray.origin - a;
    const float baba = glm::dot(ba, ba);
    if (baba > kEpsilon) {
        const float bard = glm::dot(ba, ray.direction);
        const float baoa = glm::dot(ba, oa);
        const float rdoa = glm::dot(ray.direction, oa);
        const float oaoa = glm::dot(oa, oa);
        // Quadratic for the infinite cylinder, scaled by baba to avoid normalizing ba. For a
        // segment from (0,0,0) to (0,2,0), r = 0.5 and a ray from (-3,1,0) along +x: qa = 4, qb =
        // -12, qc = 35, h = 4 and tc = 2.5.
        const float qa = baba - bard * bard;
        const float qb = baba * rdoa - baoa * bard;
        const float qc = baba * oaoa - baoa * baoa - r * r * baba;
        const float h = qb * qb - qa * qc;
        // A ray nearly parallel to the segment has qa near zero and can only enter through an end
        // sphere.
        if (qa > kEpsilon && h >= 0.0f) {
            const float tc = (-qb - std::sqrt(h)) / qa;
            const float y = baoa + tc * bard;
            // y is the hit's position along ba times its length, so 0 to baba spans the segment;
            // beyond that the end spheres decide.
            if (tc >= 0.0f && y > 0.0f && y < baba && tc < best) best = tc, hit = true;
        }
    }
    if (hit) t = best;
    return hit;
}

// Closest points of a segment and a box, by alternating projections (both are convex).
void SegmentBoxClosest(const Vec3& a, const Vec3& b, const WorldShape& box, Vec3& onSegment,
                       Vec3& onBox) {
    // Starting from the point nearest the box centre, each round projects onto one shape and then
    // the other; the round limit bounds the cost when progress is slow.
    Vec3 p = ShapeQueries::ClosestPointOnSegment(a, b, box.center);
    Vec3 q = ShapeQueries::ClosestPointOnBox(box, p);
    for (int i = 0; i < 12; ++i) {
        const Vec3 np = ShapeQueries::ClosestPointOnSegment(a, b, q);
        const Vec3 nq = ShapeQueries::ClosestPointOnBox(box, np);
        const bool settled = glm::dot(np - p, np - p) < 1e-12f;
        p = np;
        q = nq;
        if (settled) break;
    }
    onSegment = p;
    onBox = q;
}

bool RoundedRounded(const WorldShape& a, const WorldShape& b, float margin, ShapeContact& out) {
    Vec3 ca, cb;
    ShapeQueries::ClosestSegmentPoints(a.segmentA, a.segmentB, b.segmentA, b.segmentB, ca, cb);
    const Vec3 d = ca - cb;
    const float dist = glm::length(d);
    const float depth = a.radius + b.radius - dist;
    // Depth is negative across a gap: with a margin of 0.01, a gap of 0.005 still reports and one
    // of 0.02 does not.
    if (depth <= -margin) return false;
    if (dist > kEpsilon) {
        out.normal = d / dist;
    } else {
        // Touching or crossing segments give no direction, so the line between centres stands in,
        // then straight up.
        const Vec3 centers = a.center - b.center;
        out.normal = glm::length(centers) > kEpsilon ? glm::normalize(centers) : Vec3(0, 1, 0);
    }
    out.depth = depth;
    // Midway through the overlap: with both radii 1 and dist 1.5, depth is 0.5 and the point lies
    // 0.75 from cb.
    out.point = cb + out.normal * (b.radius - depth * 0.5f);
    return true;
}

// The rounded shape must come first, as the normal points from the box towards it.
bool RoundedBox(const WorldShape& r, const WorldShape& box, float margin, ShapeContact& out) {
    Vec3 p, q;
    SegmentBoxClosest(r.segmentA, r.segmentB, box, p, q);
    const Vec3 d = p - q;
    const float dist = glm::length(d);
    if (dist > kEpsilon) {
        const float depth = r.radius - dist;
        if (depth <= -margin) return false;
        out.normal = d / dist;
        out.depth = depth;
        out.point = q;
        return true;
    }
    // The segment reaches inside the box: leave by the nearest face.
    const Vec3 rel = p - box.center;
    int axis = 0;
    float best = std::numeric_limits<float>::infinity();
    float sign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float l = glm::dot(rel, box.axes[i]);
        // Distance from p to the nearer face on this axis. With 0.2 left to the closest face and a
        // radius of 0.5, the depth becomes 0.7.
        const float room = box.halfExtents[i] - std::abs(l);
        if (room < best) {
            best = room;
            axis = i;
            sign = l >= 0.0f ? 1.0f : -1.0f;
        }
    }
    out.normal = box.axes[axis] * sign;
    out.depth = r.radius + best;
    out.point = p;
    return true;
}

float ProjectBox(const WorldShape& box, const Vec3& axis) {
    return box.halfExtents.x * std::abs(glm::dot(box.axes[0], axis)) +
           box.halfExtents.y * std::abs(glm::dot(box.axes[1], axis)) +
           box.halfExtents.z * std::abs(glm::dot(box.axes[2], axis));
}

// Separating axis test: two boxes are apart exactly when their projections are apart on one of
// these 15 axes. If none separates them, the axis of least depth gives the shortest way out.
bool BoxBox(const WorldShape& a, const WorldShape& b, float margin, ShapeContact& out) {
    const Vec3 between = a.center - b.center;
    Vec3 candidates[15];
    int count = 0;
    for (int i = 0; i < 3; ++i) candidates[count++] = a.axes[i];
    for (int i = 0; i < 3; ++i) candidates[count++] = b.axes[i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) candidates[count++] = glm::cross(a.axes[i], b.axes[j]);
    float bestDepth = std::numeric_limits<float>::infinity();
    Vec3 bestAxis(0, 1, 0);
    for (int k = 0; k < count; ++k) {
        Vec3 axis = candidates[k];
        const float len = glm::length(axis);
        if (len < 1e-4f) continue;  // parallel edges: the face axes cover it
        axis /= len;
        const float dist = glm::dot(between, axis);
        const float depth = ProjectBox(a, axis) + ProjectBox(b, axis) - std::abs(dist);
        if (depth <= -margin) return false;
        // Edge axes win only by a clear amount, which keeps resting boxes on their faces.
        const float biased = k < 6 ? depth : depth + 1e-4f;
        if (biased < bestDepth) {
            bestDepth = biased;
            // between runs from b to a, so flipping by the sign of dist keeps the normal pointing
            // towards a.
            bestAxis = dist >= 0.0f ? axis : -axis;
            out.depth = depth;
        }
    }
    out.normal = bestAxis;
    // An estimate of the contact point: the middle of the points where each box comes closest to
    // the other's centre.
    const Vec3 onB = ShapeQueries::ClosestPointOnBox(b, a.center);
    const Vec3 onA = ShapeQueries::ClosestPointOnBox(a, b.center);
    out.point = (onA + onB) * 0.5f;
    return true;
}

}  // namespace

Vec3 ShapeQueries::ClosestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A segment shrunk to a point, as for a sphere, would otherwise divide by zero.
    if (len2 < kEpsilon * kEpsilon) return a;
    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Clamps p in the box's local coordinates, so a point already inside comes back unchanged. The
// axes must be unit length and perpendicular.
Vec3 ShapeQueries::ClosestPointOnBox(const WorldShape& box, const Vec3& p) {
    const Vec3 rel = p - box.center;
    Vec3 q = box.center;
    for (int i = 0; i < 3; ++i) {
        const float l =
            std::clamp(glm::dot(rel, box.axes[i]), -box.halfExtents[i], box.halfExtents[i]);
        q += box.axes[i] * l;
    }
    return q;
}

// Minimizes the distance between p1 + d1 * s and p2 + d2 * t, with s and t held to 0..1. Segments
// too short to have a direction are handled as points first, which keeps a and e out of the
// divisions when they are near zero.
void ShapeQueries::ClosestSegmentPoints(const Vec3& p1, const Vec3& q1, const Vec3& p2,
                                        const Vec3& q2, Vec3& c1, Vec3& c2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= kEpsilon && e <= kEpsilon) {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a <= kEpsilon) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kEpsilon) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments have many closest pairs, so s starts at 0 and t follows from it.
            s = denom > kEpsilon ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t is clamped, the earlier s no longer fits and is solved again for that end
            // point. From (0,0,0)-(2,0,0) to (3,1,0)-(3,3,0), t = -0.5 becomes 0 and s stays at 1.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

bool ShapeQueries::Raycast(const WorldShape& shape, const Ray& ray, float maxDistance,
                           float& distance, Vec3& normal) {
    float t = 0.0f;
    switch (shape.kind) {
        case ShapeKind::kSphere:
            if (!RaySphere(shape.center, shape.radius, ray, t)) return false;
            break;
        case ShapeKind::kCapsule:
            if (!RayCapsule(shape, ray, t)) return false;
            break;
        case ShapeKind::kBox:
            if (!RayBox(shape, ray, t, normal)) return false;
            break;
    }
    if (t > maxDistance) return false;
    distance = t;
    // RayBox has already set its normal; for rounded shapes it points from the nearest segment
    // point to the hit, which requires a sphere's two segment ends to sit at its centre.
    if (shape.kind != ShapeKind::kBox) {
        const Vec3 p = ray.GetPoint(t);
        const Vec3 axisPoint = ClosestPointOnSegment(shape.segmentA, shape.segmentB, p);
        const Vec3 out = p - axisPoint;
        const float len = glm::length(out);
        normal = len > kEpsilon ? out / len : -ray.direction;
    }
    return true;
}

bool ShapeQueries::Contact(const WorldShape& a, const WorldShape& b, float margin,
                           ShapeContact& out) {
    if (a.Rounded() && b.Rounded()) return RoundedRounded(a, b, margin, out);
    if (a.Rounded()) return RoundedBox(a, b, margin, out);
    // RoundedBox wants the rounded shape first, so the arguments are swapped and the normal turned
    // back to point from b towards a.
    if (b.Rounded()) {
        if (!RoundedBox(b, a, margin, out)) return false;
        out.normal = -out.normal;
        return true;
    }
    return BoxBox(a, b, margin, out);
}

}  // namespace engine
