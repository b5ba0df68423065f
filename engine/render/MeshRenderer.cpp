/*
 * Both drawing and bounds look up the object's MeshFilter on each call; without usable positions
 * the bounds fall back to the base class.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/CameraView.h"
#include "engine/render/MeshFilter.h"

namespace engine {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) { t.Inherit<Renderer>(); }

Bounds MeshRenderer::WorldBounds() const {
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->mesh || filter->mesh->positions.empty()) return Renderer::WorldBounds();
    // The held reference keeps the old mesh alive, so a new mesh can't reuse its address and
    // match.
    if (boundsMesh_ != filter->mesh) {
        boundsMesh_ = filter->mesh;
        localBounds_ = boundsMesh_->ComputeBounds();
    }
    return ToWorld(localBounds_);
}

void MeshRenderer::Render(const CameraView& view) {
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (filter && filter->mesh) DrawMesh(view, filter->mesh);
}

}  // namespace engine
