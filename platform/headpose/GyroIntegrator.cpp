/*
 * Adds up angular rates into a unit quaternion and converts between rotation vectors and
 * quaternions.
 */
#include "platform/headpose/GyroIntegrator.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace platform {

void GyroIntegrator::Add(const glm::vec3& rate, double seconds) {
    if (!(seconds > 0.0)) return;
    // Multiplying on the right turns about the head's own axes; normalising stops rounding errors
    // from building up.
    estimate_ = glm::normalize(estimate_ * Exp(rate * float(seconds)));
}

glm::vec3 GyroIntegrator::BodyRotation(const glm::quat& a, const glm::quat& b) {
    glm::quat d = glm::inverse(a) * b;
    // d and -d are the same rotation; this picks the shorter way round.
    if (d.w < 0) d = -d;
    const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Avoids dividing by almost zero.
    if (s < 1e-9f) return glm::vec3(d.x, d.y, d.z) * 2.0f;
    const float angle = 2.0f * std::atan2(s, d.w);
    return glm::vec3(d.x, d.y, d.z) * (angle / s);
}

glm::quat GyroIntegrator::Exp(const glm::vec3& v) {
    const float angle = glm::length(v);
    if (angle < 1e-9f) return glm::normalize(glm::quat(1.0f, v.x * 0.5f, v.y * 0.5f, v.z * 0.5f));
    const glm::vec3 axis = v / angle;
    const float h = angle * 0.5f;
    return glm::quat(std::cos(h), axis * std::sin(h));
}

}  // namespace platform
