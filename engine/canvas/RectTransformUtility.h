#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ray.h"

namespace engine {

class Camera;
class RectTransform;

// Screen points against rectangles. Screen points are pixels, origin bottom-left. With no
// camera the rectangle is taken as an overlay (its world units are screen pixels).
class RectTransformUtility {
  public:
    static Ray ScreenPointToRay(const Camera* camera, Vec2 screenPoint);
    // Where the ray through the point meets the rectangle's plane; false when it runs
    // parallel to the plane or meets it behind the camera.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                                   const Camera* camera, Vec3& worldPoint);
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                                   const Camera* camera, Vec2& localPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint,
                                             const Camera* camera);
    // Meets the ray with the rectangle's plane: distance along the ray, false as above.
    static bool RayToRectanglePlane(const RectTransform& rect, const Ray& ray, float& distance);
};

}  // namespace engine
