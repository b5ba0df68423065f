#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <memory>
#include <span>

#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Camera;
class RenderSystem;
class Texture;

// One corner of a quad drawn through CameraView::DrawQuads.
struct QuadVertex {
    Vec3 position{0.0f};
    glm::vec2 uv{0.0f};
    Color color{1.0f};
};

// What a draw source sees of the camera it draws in, and the way it draws. Without a GPU
// (the null backend) draws are counted but do nothing, so scene logic still runs.
class CameraView {
  public:
    // Null for the overlay pass after all cameras, which covers the whole screen.
    Camera* camera = nullptr;
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    // x, y, width, height in pixels of the target, origin bottom-left.
    glm::ivec4 pixelRect{0, 0, 0, 0};
    LayerMask layerMask;
    Vec3 position{0.0f};
    Vec3 forward{0.0f, 0.0f, 1.0f};
    Vec3 right{1.0f, 0.0f, 0.0f};  // for billboards facing the camera
    Vec3 up{0.0f, 1.0f, 0.0f};

    Mat4 ViewProjection() const { return projection * view; }
    bool Overlay() const { return camera == nullptr && !shadowPass_; }
    // Drawing the depth of shadow casters from the main light, not a picture.
    bool ShadowPass() const { return shadowPass_; }
    bool HasGpu() const;

    // A mesh kept on the GPU while the pointer lives (uploaded on first draw).
    void DrawMesh(const std::shared_ptr<const Mesh>& mesh, const Material& material,
                  const Mat4& model, const Texture* mainTexture = nullptr) const;
    // A mesh rebuilt by the caller, streamed for this one draw.
    void DrawMesh(const Mesh& mesh, const Material& material, const Mat4& model,
                  const Texture* mainTexture = nullptr) const;
    // Quads of four corners each (bottom-left, top-left, top-right, bottom-right as seen
    // from the front); both sides are drawn.
    void DrawQuads(std::span<const QuadVertex> corners, const Material& material,
                   const Mat4& model = Mat4(1.0f), const Texture* mainTexture = nullptr) const;

    // The same target and viewport with other matrices (e.g. pixel space for screen UI).
    CameraView WithMatrices(const Mat4& newView, const Mat4& newProjection) const;
    // Orthographic projection over the pixel rectangle: (0,0) at its bottom-left corner, or
    // at its top-left with y down when asked; depth -1..1.
    Mat4 PixelProjection(bool topLeftOrigin = false) const;

  private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    bool shadowPass_ = false;
};

}  // namespace engine
