#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/CameraView.h"
#include "engine/render/MeshFilter.h"

namespace engine {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) { t.Inherit<Renderer>(); }

Bounds MeshRenderer::WorldBounds() const {
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->mesh || filter->mesh->positions.empty()) return Renderer::WorldBounds();
    if (boundsMesh_ != filter->mesh) {
        boundsMesh_ = filter->mesh;
        localBounds_ = boundsMesh_->ComputeBounds();
    }
    const Bounds& local = localBounds_;
    Mat4 m = GetTransform().LocalToWorldMatrix();
    Bounds world;
    for (int i = 0; i < 8; ++i) {
        Vec3 corner((i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                    (i & 4) ? local.max.z : local.min.z);
        world.Encapsulate(Vec3(m * Vec4(corner, 1.0f)));
    }
    return world;
}

void MeshRenderer::Render(const CameraView& view) {
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) return;
    static const Material fallback("Lit");
    const Material* m = DrawingMaterial();
    view.DrawMesh(filter->mesh, m ? *m : fallback, GetTransform().LocalToWorldMatrix());
}

}  // namespace engine
