/*
 * Maps screen points onto rectangles in steps: a ray from the camera or the overlay, its meeting
 * point with the rectangle's plane, that point in local space, and the bounds test. Each step
 * builds on the one before and passes its failure on as false. Output arguments are written only
 * on success.
 */
#include "engine/canvas/RectTransformUtility.h"

#include <cmath>

#include "engine/canvas/RectTransform.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {
// Overlay rays start this far in front of the screen plane.
constexpr float kOverlayRayStart = 10000.0f;
}  // namespace

Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, Vec2 screenPoint) {
    if (camera) return camera->ScreenPointToRay(screenPoint);
    // In an overlay world units are pixels, so the point serves as x and y, and the ray runs
    // straight along +z.
    return Ray{Vec3(screenPoint, -kOverlayRayStart), Vec3(0.0f, 0.0f, 1.0f)};
}

bool RectTransformUtility::RayToRectanglePlane(const RectTransform& rect, const Ray& ray,
                                               float& distance) {
    Vec3 normal = rect.Rotation() * Vec3(0.0f, 0.0f, 1.0f);
    float along = glm::dot(ray.direction, normal);
    // The ray is almost parallel to the plane, and the division below would blow up.
    if (std::fabs(along) < 1e-6f) return false;
    // An unrotated overlay rectangle at z = 0 gives 10000. The sign of the normal cancels out, so
    // a rectangle seen from behind is hit too.
    float t = glm::dot(rect.Position() - ray.origin, normal) / along;
    if (!std::isfinite(t) || t < 0.0f) return false;
    distance = t;
    return true;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                              Vec2 screenPoint,
                                                              const Camera* camera,
                                                              Vec3& worldPoint) {
    Ray ray = ScreenPointToRay(camera, screenPoint);
    float t = 0.0f;
    if (!RayToRectanglePlane(rect, ray, t)) return false;
    worldPoint = ray.GetPoint(t);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                              Vec2 screenPoint,
                                                              const Camera* camera,
                                                              Vec2& localPoint) {
    Vec3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    Vec3 local = rect.InverseTransformPoint(world);
    // Catches a transform whose inverse gives no usable point.
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    localPoint = Vec2(local);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint,
                                                        const Camera* camera) {
    Vec2 local;
    // Both the local point and GetRect are relative to the pivot, so they compare directly; points
    // on the edge count as inside.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
           rect.GetRect().Contains(local);
}

}  // namespace engine
