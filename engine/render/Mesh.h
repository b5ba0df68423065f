#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/render/Bounds.h"

namespace engine {

// Triangle mesh data on the CPU. Coordinates are left-handed, y up, z forward; a triangle's
// front is the side from which its corners run clockwise, so for (a, b, c)
// cross(b - a, c - a) points out of the front. Colours are optional (empty = white).
class Mesh {
  public:
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;
    std::vector<std::uint32_t> indices;

    std::size_t VertexCount() const { return positions.size(); }
    std::size_t TriangleCount() const { return indices.size() / 3; }
    Bounds ComputeBounds() const;

    // Empty when the arrays agree with each other; otherwise what is wrong.
    std::string Validate() const;
};

}  // namespace engine
