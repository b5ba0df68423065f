/*
 * Measures a mesh and checks that its arrays agree, taking the number of positions as the
 * reference.
 */
#include "engine/render/Mesh.h"

namespace engine {

Bounds Mesh::ComputeBounds() const { return Bounds::FromPoints(positions); }

std::string Mesh::Validate() const {
    const std::size_t n = positions.size();
    if (!normals.empty() && normals.size() != n) return "normal count differs from vertex count";
    if (!uvs.empty() && uvs.size() != n) return "uv count differs from vertex count";
    if (!colors.empty() && colors.size() != n) return "colour count differs from vertex count";
    if (indices.size() % 3 != 0) return "index count is not a multiple of 3";
    for (std::uint32_t i : indices) {
        // With four vertices, index 3 passes and 4 fails; with no vertices, any index fails.
        if (i >= n) return "index " + std::to_string(i) + " is past the last vertex";
    }
    return {};
}

}  // namespace engine
