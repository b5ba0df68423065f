#pragma once

#include <glm/glm.hpp>

namespace engine {

// A half-line; direction is expected normalised by whoever builds it.
struct Ray {
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, 1};
    glm::vec3 GetPoint(float d) const { return origin + direction * d; }
};

}  // namespace engine
