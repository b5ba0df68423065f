/*
 * Builds each primitive by appending vertices row by row and then joining the rows into triangles
 * with AddGrid. AddRing supplies the rows of the sphere and the capsule, and the cylinder's caps
 * are joined by hand as fans. Row length and order must match what AddGrid is told, because it
 * computes indices without looking at the vertices. Winding follows from the directions of u and
 * v, so changing either one turns a surface inside out.
 */
#include "engine/render/MeshFactory.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>
#include <utility>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Grows the three arrays together, so positions.size() is the index of the next vertex in all of
// them.
void AddVertex(Mesh& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
}

// Indices for a (columns + 1) x (rows + 1) grid of vertices starting at `first`, laid out row
// by row, where columns run along the surface's u and rows along its v, with
// cross(dP/du, dP/dv) pointing inwards (the orientation every caller below uses).
// Collapsed first/last rows (poles) get one triangle per cell instead of two.
void AddGrid(Mesh& m, std::uint32_t first, int columns, int rows, bool collapsedBottom,
             bool collapsedTop) {
    // A row holds columns + 1 vertices: with 32 columns, at(2, 1) is first + 33 + 2 = first + 35.
    const auto at = [&](int i, int j) {
        return first + static_cast<std::uint32_t>(j * (columns + 1) + i);
    };
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const std::uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1),
                                d = at(i + 1, j);
            // In a collapsed top row b and c are the same point, so (a, b, c) would have no area.
            // In a collapsed bottom row a and d coincide, which rules out (a, c, d) instead.
            if (!(collapsedTop && j == rows - 1)) m.indices.insert(m.indices.end(), {a, b, c});
            if (!(collapsedBottom && j == 0)) m.indices.insert(m.indices.end(), {a, c, d});
        }
    }
}

// One ring of a sphere of `radius` at latitude theta, lifted by offsetY.
void AddRing(Mesh& m, float radius, float theta, float v, float offsetY) {
    // The ring has 33 vertices for 32 segments: the last repeats the first position with u = 1.
    // Sharing one vertex would make the last segment run its texture from 31/32 back to 0.
    for (int i = 0; i <= MeshFactory::kRoundSegments; ++i) {
        const float u = static_cast<float>(i) / MeshFactory::kRoundSegments;
        const float phi = u * 2.0f * kPi;
        const float c = std::cos(theta);
        const glm::vec3 n(c * std::cos(phi), std::sin(theta), c * std::sin(phi));
        const glm::vec3 p(radius * c * std::cos(phi), radius * std::sin(theta) + offsetY,
                          radius * c * std::sin(phi));
        AddVertex(m, p, n, {u, v});
    }
}

}  // namespace

Mesh MeshFactory::Box() {
    Mesh m;
    m.name = "Box";
    struct Face {
        glm::vec3 normal;
        glm::vec3 up;
    };
    // Each face gets its own four vertices, 24 in all, because corners shared between faces would
    // need three different normals.
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}},   {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
        {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        // Right as seen from outside, so pictures on the faces are not mirrored.
        const glm::vec3 right = glm::cross(f.normal, f.up);
        const glm::vec3 centre = f.normal * 0.5f;
        const auto first = static_cast<std::uint32_t>(m.positions.size());
        for (int j = 0; j <= 1; ++j) {
            for (int i = 0; i <= 1; ++i) {
                // Subtracting 0.5 turns the 0 and 1 of the loops into half a unit either side of
                // the face centre, while the same i and j serve as UVs.
                const glm::vec3 p = centre + right * (i - 0.5f) + f.up * (j - 0.5f);
                AddVertex(m, p, f.normal, {static_cast<float>(i), static_cast<float>(j)});
            }
        }
        AddGrid(m, first, 1, 1, false, false);
    }
    return m;
}

Mesh MeshFactory::Sphere() {
    Mesh m;
    m.name = "Sphere";
    for (int j = 0; j <= kSphereRings; ++j) {
        const float v = static_cast<float>(j) / kSphereRings;
        // Latitude runs from -pi/2 at v = 0 to pi/2 at v = 1, giving 17 rings from the bottom pole
        // to the top one. Both end rings shrink to a point, hence the two collapsed flags below.
        AddRing(m, 0.5f, -kPi / 2 + v * kPi, v, 0.0f);
    }
    AddGrid(m, 0, kRoundSegments, kSphereRings, true, true);
    return m;
}

Mesh MeshFactory::SphereInside() {
    Mesh m = Sphere();
    m.name = "SphereInside";
    // Both changes are needed: negated normals light the inner side, and swapping two corners of
    // each triangle makes that side the front.
    for (glm::vec3& n : m.normals) n = -n;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        std::swap(m.indices[i + 1], m.indices[i + 2]);
    return m;
}

Mesh MeshFactory::Capsule() {
    Mesh m;
    m.name = "Capsule";
    const float radius = 0.5f;
    const float halfHeight = 1.0f;
    const float halfStraight = halfHeight - radius;
    const int rings = kCapsuleRingsPerCap;
    // Bottom cap up to its equator, then the top cap from its equator; the two equator rings
    // bound the straight part.
    for (int half = 0; half < 2; ++half) {
        // Moves the bottom cap's centre to y = -0.5 and the top cap's to y = 0.5.
        const float offset = half == 0 ? -halfStraight : halfStraight;
        for (int j = 0; j <= rings; ++j) {
            const float theta = (half == 0 ? -kPi / 2 : 0.0f) + (kPi / 2) * j / rings;
            const float y = radius * std::sin(theta) + offset;
            // v follows height rather than ring number, so the texture stays even along the
            // straight part: the equators at y = -0.5 and 0.5 get v = 0.25 and 0.75.
            AddRing(m, radius, theta, (y + halfHeight) / (2 * halfHeight), offset);
        }
    }
    // Two caps of 9 rings make 18 rings, so 17 rows of cells. The middle row, between the two
    // equators, is the straight side.
    AddGrid(m, 0, kRoundSegments, 2 * rings + 1, true, true);
    return m;
}

Mesh MeshFactory::Cylinder() {
    Mesh m;
    m.name = "Cylinder";
    const float radius = 0.5f;
    const float halfHeight = 1.0f;
    const auto first = static_cast<std::uint32_t>(m.positions.size());
    for (int j = 0; j <= 1; ++j) {
        for (int i = 0; i <= kRoundSegments; ++i) {
            const float u = static_cast<float>(i) / kRoundSegments;
            const float phi = u * 2.0f * kPi;
            const glm::vec3 n(std::cos(phi), 0.0f, std::sin(phi));
            AddVertex(m, {radius * n.x, j == 0 ? -halfHeight : halfHeight, radius * n.z}, n,
                      {u, static_cast<float>(j)});
        }
    }
    AddGrid(m, first, kRoundSegments, 1, false, false);

    for (int cap = 0; cap < 2; ++cap) {
        const float sign = cap == 0 ? -1.0f : 1.0f;
        const glm::vec3 n(0.0f, sign, 0.0f);
        const auto centre = static_cast<std::uint32_t>(m.positions.size());
        // The caps do not reuse the side's rim vertices, since their normals point along y and
        // their UVs map a disc.
        AddVertex(m, {0.0f, sign * halfHeight, 0.0f}, n, {0.5f, 0.5f});
        for (int i = 0; i <= kRoundSegments; ++i) {
            const float phi = 2.0f * kPi * i / kRoundSegments;
            const float x = radius * std::cos(phi), z = radius * std::sin(phi);
            // With a radius of 0.5, x and z run from -0.5 to 0.5, so the disc just fills the 0 to
            // 1 UV square.
            AddVertex(m, {x, sign * halfHeight, z}, n, {0.5f + x, 0.5f + z});
        }
        for (int i = 0; i < kRoundSegments; ++i) {
            const std::uint32_t a = centre + 1 + i, b = centre + 2 + i;
            // The rim runs from +x towards +z, so (centre, a, b) faces down. The top cap swaps a
            // and b to face up.
            if (cap == 0) {
                m.indices.insert(m.indices.end(), {centre, a, b});
            } else {
                m.indices.insert(m.indices.end(), {centre, b, a});
            }
        }
    }
    return m;
}

Mesh MeshFactory::Plane() {
    Mesh m;
    m.name = "Plane";
    const float half = 5.0f;
    for (int j = 0; j <= kPlaneCells; ++j) {
        for (int i = 0; i <= kPlaneCells; ++i) {
            const float u = static_cast<float>(i) / kPlaneCells;
            const float v = static_cast<float>(j) / kPlaneCells;
            // u runs along x and v along z, whose cross product points down; that is the inward
            // side AddGrid expects for a surface facing up. The 10 units over 10 cells make each
            // cell 1 x 1.
            AddVertex(m, {-half + 2 * half * u, 0.0f, -half + 2 * half * v}, {0, 1, 0}, {u, v});
        }
    }
    AddGrid(m, 0, kPlaneCells, kPlaneCells, false, false);
    return m;
}

Mesh MeshFactory::Quad() {
    Mesh m;
    m.name = "Quad";
    for (int j = 0; j <= 1; ++j) {
        for (int i = 0; i <= 1; ++i) {
            // u runs along +x and v along +y, so AddGrid puts the front on the -z side, matching
            // the normal.
            AddVertex(m, {i - 0.5f, j - 0.5f, 0.0f}, {0, 0, -1},
                      {static_cast<float>(i), static_cast<float>(j)});
        }
    }
    AddGrid(m, 0, 1, 1, false, false);
    return m;
}

}  // namespace engine
