#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {

class GraphicRaycaster;

// One thing a pointer is over: which object, found by which ray caster, and where.
struct RaycastResult {
    Ref<SceneObject> gameObject;
    Ref<GraphicRaycaster> module;
    float distance = 0.0f;      // along the ray, world units (0 for overlay canvases)
    int depth = 0;              // draw order within the canvas; higher is in front
    int sortingOrder = 0;       // of the canvas
    int index = 0;              // place in the unsorted list
    Vec3 worldPosition{0.0f};   // where the ray met the rectangle's plane
    Vec3 worldNormal{0.0f};     // towards the viewer
    Vec2 screenPosition{0.0f};  // pixels, origin bottom-left

    bool IsValid() const { return gameObject.Get() != nullptr; }
    void Clear() { *this = RaycastResult{}; }
};

}  // namespace engine
