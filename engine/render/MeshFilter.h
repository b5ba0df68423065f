#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

template <class T>
class TypeBuilder;

// The mesh a mesh renderer on the same object draws. Field "mesh": "mesh:box", "mesh:sphere",
// "mesh:capsule", "mesh:cylinder", "mesh:plane", "mesh:quad" or a mesh file ("meshes/x.json").
class MeshFilter : public Component {
  public:
    static void Describe(TypeBuilder<MeshFilter>& t);

    std::shared_ptr<const Mesh> mesh;

    const std::shared_ptr<const Mesh>& GetMesh() const { return mesh; }
    void SetMesh(std::shared_ptr<const Mesh> m) { mesh = std::move(m); }
};

}  // namespace engine
