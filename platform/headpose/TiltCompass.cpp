#include "platform/headpose/TiltCompass.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace platform {

bool TiltCompass::Heading(const glm::vec3& gravityG, const glm::vec3& field, float& degrees) {
    if (glm::length(gravityG) < 1e-3f || glm::length(field) < 1e-6f) return false;
    const glm::vec3 up = -glm::normalize(gravityG);
    // The head's forward and right laid flat; the field read along them.
    const glm::vec3 forward = glm::vec3(0, 0, 1) - up.z * up;
    if (glm::length(forward) < 1e-3f) return false;  // looking straight up or down
    const glm::vec3 f = glm::normalize(forward);
    const glm::vec3 r = glm::cross(up, f);
    const float alongForward = glm::dot(field, f), alongRight = glm::dot(field, r);
    if (std::fabs(alongForward) < 1e-9f && std::fabs(alongRight) < 1e-9f) return false;
    float d = std::atan2(-alongRight, alongForward) * 57.29578f;
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    degrees = d;
    return true;
}

}  // namespace platform
