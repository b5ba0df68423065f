/*
 * Turns a screen point into hits on one canvas's graphics. It rejects the whole canvas first, then
 * builds one ray and tests each graphic by flags, groups, facing, plane, rectangle and finally its
 * own fine test. Hits are appended in collection order without clearing or sorting, which
 * EventSystem::RaycastAll does around its calls.
 */
#include "engine/canvas/GraphicRaycaster.h"

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/RectTransformUtility.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Camera.h"

namespace engine {

void GraphicRaycaster::Describe(TypeBuilder<GraphicRaycaster>& t) {
    t.Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
}

Canvas* GraphicRaycaster::GetCanvas() const { return GetComponent<Canvas>(); }

Camera* GraphicRaycaster::EventCamera() const {
    Canvas* c = GetCanvas();
    return c ? c->EventCamera() : nullptr;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData,
                               std::vector<RaycastResult>& results) {
    Canvas* canvas = GetCanvas();
    if (!canvas || !canvas->IsActiveAndEnabled()) return;
    // Brings the layout up to date before any rectangle is read below.
    canvas->UpdateLayout();
    bool world = canvas->renderMode == CanvasRenderMode::kWorldSpace;
    // The camera stays null for canvases outside world space, and the code below takes that as the
    // screen case.
    Camera* camera = world ? canvas->EventCamera() : nullptr;
    if (world && !camera) return;
    Vec2 point = eventData.position;
    if (camera) {
        glm::ivec4 px = camera->PixelRect();
        // The edges count as inside: a view starting at 0 and 800 wide accepts x = 800.
        if (point.x < px.x || point.y < px.y || point.x > px.x + px.z || point.y > px.y + px.w)
            return;
    }
    Ray ray = RectTransformUtility::ScreenPointToRay(camera, point);
    // Compared with each rectangle's forward axis below; a rectangle seen exactly edge-on gives 0
    // and is skipped as well.
    Vec3 viewForward = camera ? camera->GetTransform().Forward() : Vec3(0.0f, 0.0f, 1.0f);

    for (Graphic* g : canvas->CollectGraphics()) {
        if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        RectTransform* rt = g->GetRectTransform();
        if (!rt || !CanvasGroup::AllowsRaycasts(g->Owner())) continue;
        // The front of a rectangle faces against its forward axis.
        if (ignoreReversedGraphics && glm::dot(viewForward, rt->Forward()) <= 0.0f) continue;
        float t = 0.0f;
        if (!RectTransformUtility::RayToRectanglePlane(*rt, ray, t)) continue;
        Vec3 hit = ray.GetPoint(t);
        // Drops z, since the hit lies on the rectangle's plane and local x and y are enough for
        // the tests.
        Vec2 local(rt->InverseTransformPoint(hit));
        if (!rt->GetRect().Contains(local) || !g->Raycast(local)) continue;
        RaycastResult r;
        r.gameObject = Ref<SceneObject>(&g->Owner());
        r.module = Ref<GraphicRaycaster>(this);
        // Outside world space the distance is 0, so it cannot decide the order between two such
        // hits.
        r.distance = world ? t : 0.0f;
        r.depth = g->Depth();
        r.sortingOrder = canvas->sortingOrder;
        r.worldPosition = hit;
        r.worldNormal = -rt->Forward();
        r.screenPosition = point;
        results.push_back(r);
    }
}

}  // namespace engine
