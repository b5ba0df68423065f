#pragma once

#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

template <class T>
class TypeBuilder;
class MeshFilter;

// Draws the mesh of the MeshFilter on its object with its material.
class MeshRenderer : public Renderer {
  public:
    static void Describe(TypeBuilder<MeshRenderer>& t);

    Bounds WorldBounds() const override;
    void Render(const CameraView& view) override;

  private:
    mutable std::shared_ptr<const Mesh> boundsMesh_;  // the mesh localBounds_ belongs to
    mutable Bounds localBounds_;
};

}  // namespace engine
