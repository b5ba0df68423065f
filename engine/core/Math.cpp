/*
 * Builds, converts and blends rotations, and adds scalar helpers for ranges and angles. Angles
 * come in and go out in degrees and become radians only for the trigonometry. Directions and
 * quaternions too short to normalise give the identity instead of a division by zero, and
 * NormalizeSafe is the shared step that brings blended results back to unit length.
 */
#include "engine/core/Math.h"

#include <cmath>

namespace engine {

namespace {

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // fmod can land on 360 after the addition for tiny negatives.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

bool IsFiniteQuat(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

Quat Math::FromEuler(const Vec3& degrees) {
    Quat qx = glm::angleAxis(degrees.x * kDeg2Rad, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(degrees.y * kDeg2Rad, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(degrees.z * kDeg2Rad, Vec3(0, 0, 1));
    // The rightmost factor acts on a vector first, which gives the z, x, y order. The matrix terms
    // read in ToEuler hold only for this product.
    return qy * qx * qz;
}

Vec3 Math::ToEuler(const Quat& rotation) {
    glm::mat3 m = glm::mat3_cast(NormalizeSafe(rotation));
    // m[col][row]; R = Ry * Rx * Rz.
    float sx = -m[2][1];
    // These two terms are cos x times sin z and cos x times cos z, so the root is |cos x|. As it
    // is never negative, x stays within -90 to 90 before wrapping: an x of 100 reads back as 80,
    // with y and z each half a turn further on.
    float cx = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]);
    float x = std::atan2(sx, cx);
    float y, z;
    if (cx > 1e-6f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: y and z turn about the same axis; put it all in y.
        z = 0.0f;
        y = sx > 0 ? std::atan2(m[1][0], m[0][0]) : std::atan2(-m[1][0], m[0][0]);
    }
    return Vec3(Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg));
}

Quat Math::AngleAxis(float degrees, const Vec3& axis) {
    float len = glm::length(axis);
    // Written as a negation so that a NaN length also takes the identity path.
    if (!(len > 1e-8f)) return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat Math::LookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (!(len > 1e-8f)) return Identity();
    Vec3 f = forward / len;
    Vec3 u = up;
    Vec3 right = glm::cross(u, f);
    if (glm::length(right) < 1e-6f) {
        // Forward is parallel to the hint: any perpendicular up will do.
        u = std::fabs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
        right = glm::cross(u, f);
    }
    right = glm::normalize(right);
    Vec3 newUp = glm::cross(f, right);
    glm::mat3 m(right, newUp, f);
    return NormalizeSafe(glm::quat_cast(m));
}

Quat Math::FromToRotation(const Vec3& from, const Vec3& to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (!(lf > 1e-8f) || !(lt > 1e-8f)) return Identity();
    Vec3 a = from / lf, b = to / lt;
    float d = glm::dot(a, b);
    if (d > 0.999999f) return Identity();
    if (d < -0.999999f) {
        // Opposite: half a turn about any axis perpendicular to `from`.
        Vec3 axis = glm::cross(Vec3(1, 0, 0), a);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Vec3(0, 1, 0), a);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = glm::cross(a, b);
    // One plus the cosine, with the cross product, is the wanted quaternion before scaling, so no
    // trigonometry is needed. For a quarter turn d is 0 and c has length 1, which normalises to w
    // = 0.707, the cosine of 45 degrees.
    return NormalizeSafe(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat Math::NormalizeSafe(const Quat& q) {
    if (!IsFiniteQuat(q)) return Identity();
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(len > 1e-8f)) return Identity();
    return Quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

float Math::Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign is dropped and the angle stays within 0 to 180.
    float d = std::fabs(glm::dot(NormalizeSafe(a), NormalizeSafe(b)));
    return 2.0f * std::acos(Clamp(d, 0.0f, 1.0f)) * kRad2Deg;
}

float Math::InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

Quat Math::Slerp(const Quat& from, const Quat& to, float t) {
    t = Clamp01(t);
    Quat a = NormalizeSafe(from);
    Quat b = NormalizeSafe(to);
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0.0f) {
        // Negating b keeps its rotation but makes the blend follow the shorter arc.
        b = -b;
        cosTheta = -cosTheta;
    }
    // For nearly equal rotations sin(theta) approaches zero, so they are blended linearly before
    // the division below.
    if (cosTheta > 0.9995f) return Lerp(a, b, t);
    float theta = std::acos(Clamp(cosTheta, -1.0f, 1.0f));
    float s = std::sin(theta);
    Quat r = (a * std::sin((1.0f - t) * theta) + b * std::sin(t * theta)) / s;
    return NormalizeSafe(r);
}

Quat Math::Lerp(const Quat& from, const Quat& to, float t) {
    t = Clamp01(t);
    Quat a = NormalizeSafe(from);
    Quat b = NormalizeSafe(to);
    if (glm::dot(a, b) < 0.0f) b = -b;
    return NormalizeSafe(a * (1.0f - t) + b * t);
}

float Math::Repeat(float t, float length) {
    if (length == 0.0f) return 0.0f;
    // Floor rounds down, so negative values wrap upward: -30 with length 360 gives -30 + 360 =
    // 330. The clamp catches rounding that lands just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Math::MoveTowards(float current, float target, float maxDelta) {
    // A step that would reach or pass the target lands exactly on it, so repeated calls settle
    // instead of swinging around it.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Math::DeltaAngle(float currentDegrees, float targetDegrees) {
    float delta = Repeat(targetDegrees - currentDegrees, 360.0f);
    // Going from 10 to 350 gives 340, which becomes -20; going from 350 to 10 gives -340, which
    // Repeat has already turned into 20.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Math::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

}  // namespace engine
