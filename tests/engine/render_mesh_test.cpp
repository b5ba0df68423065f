/*
 * Holds each built-in mesh to exact counts, size, normals, texture coordinates and winding, then
 * checks validation and bounds on broken or empty data. The parameterised tests build a fresh mesh
 * from the same table of cases, so a new shape needs only a new row there. Later tests index
 * normals and uvs by vertex, which relies on the equal lengths that the first one checks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/geometric.hpp>

#include "engine/render/MeshFactory.h"

namespace engine {
namespace {

struct PrimitiveCase {
    const char* name;
    std::function<Mesh()> make;
    // Full extent along each axis, not half; a zero marks a flat shape.
    glm::vec3 size;
    std::size_t vertices;
    std::size_t triangles;
};

class MeshPrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

constexpr int kSeg = MeshFactory::kRoundSegments;

// Expected counts follow from the layout. A box has 6 faces of 4 vertices, unshared so that edges
// stay hard: 24. The plane is a grid of 11 * 11 = 121 vertices and 10 * 10 * 2 = 200 triangles.
// Round shapes take kSeg + 1 columns because the seam is stored twice, and lose 2 * kSeg triangles
// where quads collapse at the poles.
const PrimitiveCase kCases[] = {
    {"Box", MeshFactory::Box, {1, 1, 1}, 24, 12},
    {"Sphere",
     MeshFactory::Sphere,
     {1, 1, 1},
     (kSeg + 1) * (MeshFactory::kSphereRings + 1),
     2 * kSeg*(MeshFactory::kSphereRings - 1)},
    {"Capsule",
     MeshFactory::Capsule,
     {1, 2, 1},
     (kSeg + 1) * 2 * (MeshFactory::kCapsuleRingsPerCap + 1),
     2 * kSeg*(2 * MeshFactory::kCapsuleRingsPerCap + 1) - 2 * kSeg},
    {"Cylinder", MeshFactory::Cylinder, {1, 2, 1}, 2 * (kSeg + 1) + 2 * (kSeg + 2), 4 * kSeg},
    {"Plane", MeshFactory::Plane, {10, 0, 10}, 121, 200},
    {"Quad", MeshFactory::Quad, {1, 1, 0}, 4, 2},
};

TEST_P(MeshPrimitiveTest, CountsBoundsAndConsistency) {
    const auto& c = GetParam();
    const Mesh m = c.make();
    // An empty string means the mesh is valid; otherwise it holds the complaint.
    EXPECT_EQ(m.Validate(), "");
    EXPECT_EQ(m.VertexCount(), c.vertices);
    EXPECT_EQ(m.TriangleCount(), c.triangles);
    EXPECT_EQ(m.normals.size(), m.VertexCount());
    EXPECT_EQ(m.uvs.size(), m.VertexCount());
    const Bounds b = m.ComputeBounds();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(b.Size()[k], c.size[k], 1e-4f) << "axis " << k;
        EXPECT_NEAR(b.Center()[k], 0.0f, 1e-4f) << "axis " << k;
    }
}

TEST_P(MeshPrimitiveTest, NormalsUnitAndUvsInRange) {
    const Mesh m = GetParam().make();
    for (std::size_t i = 0; i < m.VertexCount(); ++i) {
        // ASSERT stops at the first bad vertex instead of printing a line for each one.
        ASSERT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-4f) << "vertex " << i;
        ASSERT_GE(m.uvs[i].x, 0.0f);
        ASSERT_LE(m.uvs[i].x, 1.0f);
        ASSERT_GE(m.uvs[i].y, 0.0f);
        ASSERT_LE(m.uvs[i].y, 1.0f);
    }
}

// Every triangle's front (by winding) and its vertex normals face away from the centre, and
// no triangle is degenerate.
TEST_P(MeshPrimitiveTest, TrianglesAndNormalsFaceOutwards) {
    const Mesh m = GetParam().make();
    // A flat shape lies in a plane through the origin, so its normals are at right angles to every
    // centroid and the outward test below would give 0.
    const bool flat = GetParam().size.y == 0.0f || GetParam().size.z == 0.0f;
    for (std::size_t t = 0; t < m.TriangleCount(); ++t) {
        const auto ia = m.indices[3 * t], ib = m.indices[3 * t + 1], ic = m.indices[3 * t + 2];
        const glm::vec3 a = m.positions[ia], b = m.positions[ib], c = m.positions[ic];
        // Its length is twice the triangle's area, and its direction follows the winding.
        const glm::vec3 face = glm::cross(b - a, c - a);
        ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << t;
        const glm::vec3 avgNormal = m.normals[ia] + m.normals[ib] + m.normals[ic];
        ASSERT_GT(glm::dot(face, avgNormal), 0.0f) << "winding disagrees with normals, tri " << t;
        if (!flat) {
            const glm::vec3 centroid = (a + b + c) / 3.0f;
            // The curved and boxy shapes are convex and centred on the origin, so the centroid
            // itself points outwards.
            ASSERT_GT(glm::dot(avgNormal, centroid), 0.0f) << "normal points inwards, tri " << t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Render, MeshPrimitiveTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderMesh, FlatPrimitivesFaceTheirDocumentedWay) {
    for (const auto& n : MeshFactory::Plane().normals) EXPECT_EQ(n, glm::vec3(0, 1, 0));
    for (const auto& n : MeshFactory::Quad().normals) EXPECT_EQ(n, glm::vec3(0, 0, -1));
}

TEST(RenderMesh, ValidateReportsBrokenData) {
    Mesh m = MeshFactory::Quad();
    // Three indices go in, taking the quad from 6 to 9, so the list still divides into triangles
    // and the range error is the one reported.
    m.indices.push_back(99);
    m.indices.push_back(0);
    m.indices.push_back(1);
    EXPECT_NE(m.Validate().find("99"), std::string::npos);
    m = MeshFactory::Quad();
    m.uvs.pop_back();
    EXPECT_FALSE(m.Validate().empty());
    m = MeshFactory::Quad();
    // Five indices no longer make whole triangles.
    m.indices.pop_back();
    EXPECT_FALSE(m.Validate().empty());
}

TEST(RenderMesh, EmptyBounds) {
    const Bounds b = Mesh{}.ComputeBounds();
    EXPECT_TRUE(b.Empty());
    // Empty bounds must report zero size, yet not contain even the origin.
    EXPECT_EQ(b.Size(), glm::vec3(0.0f));
    EXPECT_FALSE(b.Contains({0, 0, 0}));
}

}  // namespace
}  // namespace engine
