#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/model/SkinnedMesh.h"
#include "engine/render/Renderer.h"

namespace engine {

template <class T>
class TypeBuilder;
class SceneObject;

// Draws a mesh bent by the joint objects of its skin, posed once a frame on the CPU (the
// guests are a few thousand vertices, cheaper to stream than a joint upload per draw).
// Fields: "mesh" (a skinned mesh asset), "skin", "bones" (one object per joint), "material".
class SkinnedMeshRenderer : public Renderer {
  public:
    static void Describe(TypeBuilder<SkinnedMeshRenderer>& t);

    std::shared_ptr<SkinnedMesh> mesh;
    std::shared_ptr<Skin> skin;
    std::vector<Ref<SceneObject>> bones;

    Bounds WorldBounds() const override;
    void Render(const CameraView& view) override;

    // Poses the mesh for the bones' current places, in this object's space.
    const Mesh& Pose();

  private:
    Mesh posed_;
    std::vector<Mat4> jointMatrices_;
    int64_t posedFrame_ = -1;
    // Of posed_, found while posing: culling asks for the bounds once per camera.
    Bounds posedBounds_;
};

}  // namespace engine
