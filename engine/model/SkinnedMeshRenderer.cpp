/*
 * Deforms a mesh on the CPU and hands the result to the base renderer's draw call. Render asks
 * Pose for the mesh; Pose blends joint matrices into posed_ and stores its bounds, which
 * WorldBounds then reads without posing anything itself. Later draws in the same frame reuse
 * posed_.
 */
#include "engine/model/SkinnedMeshRenderer.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/CameraView.h"

namespace engine {

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Inherit<Renderer>();
    t.Field("mesh", &SkinnedMeshRenderer::mesh);
    t.Field("skin", &SkinnedMeshRenderer::skin);
    t.Field("bones", &SkinnedMeshRenderer::bones);
}

const Mesh& SkinnedMeshRenderer::Pose() {
    const int64_t frame = GetRuntime().GetTime().frameCount;
    if (!mesh || !mesh->bindPose) return posed_;
    // A second camera in the same frame gets the finished pose; a changed vertex count forces a
    // new one.
    if (frame == posedFrame_ && posed_.VertexCount() == mesh->bindPose->VertexCount())
        return posed_;
    posedFrame_ = frame;
    const Mesh& bind = *mesh->bindPose;
    if (posed_.VertexCount() != bind.VertexCount()) {
        // The full copy brings along the parts that skinning leaves alone; later frames overwrite
        // just positions and normals.
        posed_ = bind;
        posed_.name = bind.name + " (posed)";
    }
    // Joint matrices into this object's space; a joint that is gone keeps its bind pose.
    const Mat4 toLocal = GetTransform().WorldToLocalMatrix();
    const size_t n = skin ? skin->inverseBind.size() : 0;
    jointMatrices_.assign(n, Mat4(1.0f));
    for (size_t j = 0; j < n && j < bones.size(); ++j) {
        if (!bones[j]) continue;
        // Read right to left: bind-pose model space to joint space, out to the world, then into
        // this object's space.
        jointMatrices_[j] =
            toLocal * bones[j]->GetTransform().LocalToWorldMatrix() * skin->inverseBind[j];
    }
    const bool hasNormals = bind.normals.size() == bind.positions.size();
    Bounds bounds;
    for (size_t v = 0; v < bind.positions.size(); ++v) {
        Mat4 m(0.0f);
        const glm::u16vec4 joint = v < mesh->joints.size() ? mesh->joints[v] : glm::u16vec4(0);
        const glm::vec4 weight = v < mesh->weights.size() ? mesh->weights[v] : glm::vec4(0);
        float total = 0.0f;
        for (int k = 0; k < 4; ++k) {
            if (weight[k] <= 0.0f || joint[k] >= n) continue;
            m += jointMatrices_[joint[k]] * weight[k];
            total += weight[k];
        }
        // Without a usable weight the sum would be a zero matrix and collapse the vertex to the
        // origin; identity keeps it at its bind position.
        if (total <= 0.0f) m = Mat4(1.0f);
        posed_.positions[v] = Vec3(m * Vec4(bind.positions[v], 1.0f));
        bounds.Encapsulate(posed_.positions[v]);
        // The w of 0 drops the translation, since a normal is a direction.
        if (hasNormals) posed_.normals[v] = Vec3(m * Vec4(bind.normals[v], 0.0f));
    }
    posedBounds_ = bounds;
    return posed_;
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    // Posed last frame, or the bind pose before the first draw; wide enough for culling.
    if (!posed_.positions.empty()) return ToWorld(posedBounds_);
    const Mesh* m = mesh && mesh->bindPose ? mesh->bindPose.get() : nullptr;
    if (!m || m->positions.empty()) return Renderer::WorldBounds();
    return ToWorld(m->ComputeBounds());
}

void SkinnedMeshRenderer::Render(const CameraView& view) {
    if (mesh && mesh->bindPose) DrawMesh(view, Pose());
}

}  // namespace engine
