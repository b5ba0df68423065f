#pragma once

#include "engine/render/Mesh.h"

namespace engine {

// Primitive meshes centred on the origin, with normals, UVs (v up) and indices. Sizes:
// box 1 on each side; sphere diameter 1; capsule height 2 (radius 0.5, axis y); cylinder
// height 2 (radius 0.5, axis y); plane 10 x 10 in x-z facing +y; quad 1 x 1 in x-y facing -z
// (towards a camera looking along +z). The inside sphere is the sphere seen from within: its
// triangles and normals face its centre, for a shell drawn around the viewer.
class MeshFactory {
  public:
    static constexpr int kRoundSegments = 32;
    static constexpr int kSphereRings = 16;
    static constexpr int kCapsuleRingsPerCap = 8;
    static constexpr int kPlaneCells = 10;

    static Mesh Box();
    static Mesh Sphere();
    static Mesh SphereInside();
    static Mesh Capsule();
    static Mesh Cylinder();
    static Mesh Plane();
    static Mesh Quad();
};

}  // namespace engine
