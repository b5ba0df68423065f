/*
 * Fits overlay canvases to the screen, finds root canvases and event cameras, and lists the
 * graphics to draw. UpdateLayout sizes, places and scales a root overlay's rectangle using
 * ScaleFactor, while CollectGraphics walks the hierarchy and numbers the graphics in draw order.
 * Enabling a canvas registers it with the CanvasDrawSource, which calls both when drawing.
 */
#include "engine/canvas/Canvas.h"

#include <algorithm>

#include "engine/canvas/CanvasDrawSource.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Camera.h"

namespace engine {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode);
    t.Field("worldCamera", &Canvas::worldCamera);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("referenceResolution", &Canvas::referenceResolution);
}

RectTransform* Canvas::GetRectTransform() const {
    return dynamic_cast<RectTransform*>(&GetTransform());
}

// Only enabled canvases on ancestors count, so disabling an outer canvas turns the next one inside
// it into a root.
bool Canvas::IsRootCanvas() const {
    for (Transform* p = GetTransform().Parent(); p; p = p->Parent())
        if (Canvas* c = p->Owner().GetComponent<Canvas>(); c && c->Enabled()) return false;
    return true;
}

// The walk goes on after a match, so the outermost enabled canvas wins; without one above, this
// canvas is its own root.
Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (Transform* p = GetTransform().Parent(); p; p = p->Parent())
        if (Canvas* c = p->Owner().GetComponent<Canvas>(); c && c->Enabled()) root = c;
    return root;
}

Camera* Canvas::EventCamera() const {
    if (renderMode == CanvasRenderMode::kScreenSpaceOverlay) return nullptr;
    if (Camera* c = worldCamera.Get()) return c;
    return Camera::Main();
}

void Canvas::UpdateLayout() {
    if (renderMode != CanvasRenderMode::kScreenSpaceOverlay || !IsRootCanvas()) return;
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    const Screen& screen = GetRuntime().GetScreen();
    const Vec2 pixels(static_cast<float>(screen.width), static_cast<float>(screen.height));
    const float scale = ScaleFactor();
    // The rectangle in layout units; its scale makes it cover the screen's pixels.
    const Vec2 size = pixels / scale;
    // The size delta comes on top of the part of the parent rectangle spanned by the anchors, so
    // that part is subtracted first.
    Vec2 want = size - rt->ParentRect().Size() * (rt->AnchorMax() - rt->AnchorMin());
    if (rt->SizeDelta() != want) rt->SetSizeDelta(want);
    // Puts the pivot where it lies on the screen: a centred pivot on 3200x1600 goes to (1600,
    // 800), which leaves the bottom-left corner at the origin.
    Vec3 at(rt->Pivot() * pixels, 0.0f);
    if (rt->Position() != at) rt->SetPosition(at);
    if (rt->Rotation() != Math::Identity()) rt->SetRotation(Math::Identity());
    if (rt->LossyScale() != Vec3(scale)) rt->SetLocalScale(Vec3(scale));
}

float Canvas::ScaleFactor() const {
    // Written as negated comparisons so that NaN also counts as no reference resolution.
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f)) return 1.0f;
    const Screen& screen = GetRuntime().GetScreen();
    const float s = std::min(static_cast<float>(screen.width) / referenceResolution.x,
                             static_cast<float>(screen.height) / referenceResolution.y);
    // A screen with a zero side would give 0, and UpdateLayout divides by this value; 1 is used
    // instead.
    return s > 0.0f ? s : 1.0f;
}

namespace {
void Collect(const SceneObject& o, std::vector<Graphic*>& out) {
    // An inactive or dying object drops its whole subtree, whereas a disabled graphic below is
    // skipped without hiding its children.
    if (!o.ActiveInHierarchy() || o.DestroyPending()) return;
    for (Graphic* g : o.GetComponents<Graphic>())
        if (g->Enabled()) {
            // The depth is the number of graphics collected so far, so skipped ones leave no gaps.
            g->SetDepth(static_cast<int>(out.size()));
            out.push_back(g);
        }
    for (Transform* child : o.GetTransform().Children()) Collect(child->Owner(), out);
}
}  // namespace

// The reference is to a member that the next call refills, and its pointers do not own the
// graphics; use it before the hierarchy changes.
const std::vector<Graphic*>& Canvas::CollectGraphics() {
    graphics_.clear();
    Collect(Owner(), graphics_);
    return graphics_;
}

void Canvas::OnCreated() {
    if (!dynamic_cast<RectTransform*>(&GetTransform())) Owner().UseTransform<RectTransform>();
}

// Tracking ignores a canvas it already holds, so enabling repeatedly is harmless. Nothing
// unregisters on disable, because drawing skips inactive canvases.
void Canvas::OnEnabled() { GetRuntime().Get<CanvasDrawSource>().Track(this); }

}  // namespace engine
