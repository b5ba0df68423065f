/*
 * Grows axis-aligned boxes point by point, with Encapsulate doing the work for both FromPoints and
 * Transformed.
 */
#include "engine/render/Bounds.h"

#include <glm/common.hpp>

namespace engine {

Bounds Bounds::FromPoints(std::span<const glm::vec3> points) {
    Bounds b;
    for (const auto& p : points) b.Encapsulate(p);
    return b;
}

void Bounds::Encapsulate(const glm::vec3& point) {
    if (Empty()) {
        // The first point replaces the inverted start values; merging with them would pull 1 and
        // -1 into the box.
        min = max = point;
        return;
    }
    min = glm::min(min, point);
    max = glm::max(max, point);
}

bool Bounds::Contains(const glm::vec3& point) const {
    return !Empty() && point.x >= min.x && point.y >= min.y && point.z >= min.z &&
           point.x <= max.x && point.y <= max.y && point.z <= max.z;
}

Bounds Bounds::Transformed(const glm::mat4& m) const {
    Bounds moved;
    // The bits of i pick the corner: 5 is max x, min y, max z.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y,
                               (i & 4) ? max.z : min.z);
        moved.Encapsulate(glm::vec3(m * glm::vec4(corner, 1.0f)));
    }
    return moved;
}

}  // namespace engine
