/*
 * Draws the tracked canvases in two render stages, world-space ones within each camera's view and
 * overlays on top in pixel coordinates. Both Stage objects forward to DrawStage, which filters and
 * sorts the root canvases and passes them to DrawCanvas, where each graphic's mesh becomes one
 * batch of quads. The canvas list, mesh and corner buffer are members reused between draws, so
 * drawing must not be re-entered or run on two threads at once.
 */
#include "engine/canvas/CanvasDrawSource.h"

#include <algorithm>
#include <vector>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/Graphic.h"
#include "engine/core/Runtime.h"
#include "engine/render/CameraView.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace engine {

CanvasDrawSource::CanvasDrawSource(Runtime& runtime)
    : runtime_(runtime), material_("ui"), inCamera_(*this, false), overlay_(*this, true) {
    material_.SetName("canvas ui");
    material_.SetBlendMode(Material::BlendMode::kAlpha);
    // The render system is given the addresses of these two members, so the destructor has to take
    // them out again.
    RenderSystem& render = runtime_.Get<RenderSystem>();
    render.AddDrawSource(&inCamera_, DrawStage::kInCamera);
    render.AddDrawSource(&overlay_, DrawStage::kOverlay);
}

CanvasDrawSource::~CanvasDrawSource() {
    // Find can come back empty, and then there is nothing to unregister from.
    if (auto* render = runtime_.Find<RenderSystem>()) {
        render->RemoveDrawSource(&inCamera_);
        render->RemoveDrawSource(&overlay_);
    }
}

void CanvasDrawSource::Stage::Draw(const CameraView& view) { owner.DrawStage(view, overlay); }

void CanvasDrawSource::Track(Canvas* canvas) {
    // Dropping empty refs on each registration keeps the list from growing as canvases come and
    // go.
    std::erase_if(tracked_, [](const Ref<Canvas>& c) { return c.Empty(); });
    for (const Ref<Canvas>& c : tracked_)
        if (c.Get() == canvas) return;
    tracked_.emplace_back(canvas);
}

void CanvasDrawSource::DrawStage(const CameraView& view, bool overlay) {
    std::vector<Canvas*>& canvases = canvases_;
    canvases.clear();
    for (const Ref<Canvas>& ref : tracked_) {
        Canvas* c = ref.Get();
        // Nested canvases are left out because the root's CollectGraphics already includes their
        // graphics; they would be drawn twice.
        if (!c || c->DestroyPending() || !c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
        bool isOverlay = c->renderMode == CanvasRenderMode::kScreenSpaceOverlay;
        if (isOverlay != overlay) continue;
        // The camera's layer mask applies to world canvases only; overlays are drawn whatever
        // their layer.
        if (!overlay && !view.layerMask.Contains(c->Owner().Layer())) continue;
        canvases.push_back(c);
    }
    if (canvases.empty()) return;
    // Lower sorting orders first; among world canvases the farther first.
    auto distance = [&](Canvas* c) {
        return glm::length(c->GetTransform().Position() - view.position);
    };
    // World canvases with orders 2, 0, 0 at distances 5, 3, 9 are drawn as 0 at 9, 0 at 3, then 2,
    // so nearer ones blend over farther ones. Overlays of equal order compare as equal and keep
    // their tracking order.
    const auto before = [&](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return !overlay && distance(a) > distance(b);
    };
    // Stable, and without the heap buffer std::stable_sort takes: there are few canvases.
    for (std::size_t i = 1; i < canvases.size(); ++i)
        for (std::size_t j = i; j > 0 && before(canvases[j], canvases[j - 1]); --j)
            std::swap(canvases[j], canvases[j - 1]);
    if (overlay) {
        // UpdateLayout places overlays in pixels, so an identity view with a pixel projection maps
        // them straight onto the screen.
        CameraView pixels = view.WithMatrices(Mat4(1.0f), view.PixelProjection());
        for (Canvas* c : canvases) DrawCanvas(*c, pixels);
    } else {
        for (Canvas* c : canvases) DrawCanvas(*c, view);
    }
}

void CanvasDrawSource::DrawCanvas(Canvas& canvas, const CameraView& view) {
    // Layout comes first, so that the meshes and matrices below are taken from the fitted
    // rectangle.
    canvas.UpdateLayout();
    std::vector<QuadVertex>& corners = corners_;
    Mesh& mesh = mesh_;
    for (Graphic* g : canvas.CollectGraphics()) {
        // One mesh serves all graphics in turn; without clearing, the previous graphic's geometry
        // would be drawn again. Clearing a vector keeps its capacity.
        mesh.positions.clear();
        mesh.uvs.clear();
        mesh.colors.clear();
        mesh.normals.clear();
        mesh.indices.clear();
        g->PopulateMesh(mesh);
        if (mesh.indices.empty()) continue;
        corners.clear();
        // Triangles go as quads whose last corner repeats (the renderer draws quads two-sided).
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            // Indices 4, 5, 6 become the quad 4, 5, 6, 6. Leftover indices that do not fill a
            // triangle are ignored by the outer loop.
            for (int k : {0, 1, 2, 2}) {
                std::uint32_t v = mesh.indices[i + static_cast<size_t>(k)];
                QuadVertex q;
                // Each index must have a position, whereas missing texture coordinates fall back
                // to zero and missing colours to white.
                q.position = mesh.positions[v];
                q.uv = v < mesh.uvs.size() ? mesh.uvs[v] : glm::vec2(0.0f);
                q.color = v < mesh.colors.size() ? mesh.colors[v] : Color(1.0f);
                corners.push_back(q);
            }
        }
        // Holding the shared pointer keeps the texture alive through the draw call. Graphics are
        // submitted one by one in collected order, which is what puts later ones in front.
        std::shared_ptr<const Texture> tex = g->MainTexture();
        view.DrawQuads(corners, material_, g->GetTransform().LocalToWorldMatrix(), tex.get());
    }
}

}  // namespace engine
