#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // r, g, b, a in [0, 1]

// Left-handed, y up, z forward. Euler angles are degrees, applied z, then x, then y.
class Math {
  public:
    static constexpr float kPi = 3.14159265358979f;
    static constexpr float kDeg2Rad = kPi / 180.0f;
    static constexpr float kRad2Deg = 180.0f / kPi;

    // Quaternions are spelled (x, y, z, w) across the engine.
    static Quat MakeQuat(float x, float y, float z, float w) { return Quat(w, x, y, z); }
    static Quat Identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

    static Quat FromEuler(const Vec3& degrees);
    // Read back in [0, 360).
    static Vec3 ToEuler(const Quat& q);
    static Quat AngleAxis(float degrees, const Vec3& axis);
    static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
    static Quat FromToRotation(const Vec3& from, const Vec3& to);
    // A zero or non-finite quaternion reads as the identity.
    static Quat NormalizeSafe(const Quat& q);
    static float Angle(const Quat& a, const Quat& b);

    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
    static Vec4 Lerp(const Vec4& a, const Vec4& b, float t) { return a + (b - a) * Clamp01(t); }
    static float InverseLerp(float a, float b, float v);
    // Clamped to [0, 1]; takes the short way round.
    static Quat Slerp(const Quat& a, const Quat& b, float t);
    static Quat Lerp(const Quat& a, const Quat& b, float t);
    static float Repeat(float t, float length);
    static float MoveTowards(float current, float target, float maxDelta);
    static float DeltaAngle(float currentDegrees, float targetDegrees);
    static float SmoothStep(float from, float to, float t);
    static float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
    static Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }
};

}  // namespace engine
