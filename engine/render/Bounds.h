#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <span>

namespace engine {

// Axis-aligned box. An empty box (no point added yet) has min > max.
struct Bounds {
    glm::vec3 min{1.0f};
    glm::vec3 max{-1.0f};

    static Bounds FromPoints(std::span<const glm::vec3> points);

    bool Empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return Empty() ? glm::vec3(0.0f) : max - min; }
    glm::vec3 Extents() const { return Size() * 0.5f; }
    void Encapsulate(const glm::vec3& point);
    bool Contains(const glm::vec3& point) const;
    // The box round this one's eight corners once moved by `m`.
    Bounds Transformed(const glm::mat4& m) const;
};

}  // namespace engine
