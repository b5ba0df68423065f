/*
 * Forwards draws from draw sources to the render system, passing the view itself along so that its
 * matrices and target apply. Without a system the draw calls return quietly. Quads are first
 * turned into an indexed mesh, then take the same route as a caller's own mesh.
 */
#include "engine/render/CameraView.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderSystem.h"

namespace engine {

bool CameraView::HasGpu() const { return system_ && system_->HasGpu(); }

void CameraView::DrawMesh(const std::shared_ptr<const Mesh>& mesh, const Material& material,
                          const Mat4& model, const Texture* mainTexture) const {
    // Passing the shared pointer, not just the mesh, is what marks this as a mesh to keep; the
    // other overload fills the streamed slot instead.
    if (system_ && mesh) system_->Draw(*this, &mesh, nullptr, material, model, mainTexture, false);
}

void CameraView::DrawMesh(const Mesh& mesh, const Material& material, const Mat4& model,
                          const Texture* mainTexture) const {
    if (system_) system_->Draw(*this, nullptr, &mesh, material, model, mainTexture, false);
}

void CameraView::DrawQuads(std::span<const QuadVertex> corners, const Material& material,
                           const Mat4& model, const Texture* mainTexture) const {
    // Corners beyond the last full group of four are ignored: 10 corners draw two quads.
    if (!system_ || corners.size() < 4) return;
    size_t quads = corners.size() / 4;
    // Quads are drawn every frame: one mesh keeps its room between draws.
    thread_local Mesh mesh;
    // Clearing keeps the capacity, and every array must be emptied or the last call's quads would
    // be drawn again.
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.uvs.clear();
    mesh.colors.clear();
    mesh.indices.clear();
    mesh.positions.reserve(quads * 4);
    mesh.normals.reserve(quads * 4);
    mesh.uvs.reserve(quads * 4);
    mesh.colors.reserve(quads * 4);
    mesh.indices.reserve(quads * 6);
    for (size_t q = 0; q < quads; ++q) {
        auto base = static_cast<std::uint32_t>(q * 4);
        for (size_t i = 0; i < 4; ++i) {
            const QuadVertex& v = corners[q * 4 + i];
            mesh.positions.push_back(v.position);
            // Quads face -z, towards a viewer looking along +z.
            mesh.normals.push_back(Vec3(0.0f, 0.0f, -1.0f));
            mesh.uvs.push_back(v.uv);
            mesh.colors.push_back(v.color);
        }
        // Two triangles share the diagonal from corner 0 to 2; the second quad gets 4, 5, 6, 4, 6,
        // 7.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
    }
    system_->Draw(*this, nullptr, &mesh, material, model, mainTexture, true);
}

CameraView CameraView::WithMatrices(const Mat4& newView, const Mat4& newProjection) const {
    // Position, forward, right and up stay those of the original view and do not follow newView.
    CameraView copy = *this;
    copy.view = newView;
    copy.projection = newProjection;
    return copy;
}

Mat4 CameraView::PixelProjection(bool topLeftOrigin) const {
    auto w = static_cast<float>(pixelRect.z);
    auto h = static_cast<float>(pixelRect.w);
    // Swapping bottom and top flips y. The rectangle's x and y play no part, so (0, 0) is its own
    // corner, not the screen's.
    return topLeftOrigin ? glm::ortho(0.0f, w, h, 0.0f, -1.0f, 1.0f)
                         : glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f);
}

}  // namespace engine
