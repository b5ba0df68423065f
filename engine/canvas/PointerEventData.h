#pragma once

#include <vector>

#include "engine/canvas/BaseEventData.h"
#include "engine/canvas/RaycastResult.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Camera;

// The record of one pointer (mouse, touch or gaze), kept across frames by its input module.
// Positions are screen pixels, origin bottom-left.
class PointerEventData : public BaseEventData {
  public:
    explicit PointerEventData(EventSystem* eventSystem) : BaseEventData(eventSystem) {}

    int pointerId = -1;  // -1 the mouse, touches by finger id
    Vec2 position{0.0f};
    Vec2 delta{0.0f};
    Vec2 scrollDelta{0.0f};
    Vec2 pressPosition{0.0f};
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<SceneObject> pointerEnter;     // hovered object
    Ref<SceneObject> pointerPress;     // object that took the press (down or click handler)
    Ref<SceneObject> rawPointerPress;  // object under the pointer at the press
    Ref<SceneObject> lastPress;
    Ref<SceneObject> pointerDrag;
    std::vector<Ref<SceneObject>> hovered;  // pointerEnter and the ancestors it entered
    bool eligibleForClick = false;
    bool dragging = false;
    int clickCount = 0;
    double clickTime = 0.0;  // real time of the last click

    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
    // Camera of the canvas under the pointer / under the press; null for overlay canvases.
    Camera* enterEventCamera() const;
    Camera* pressEventCamera() const;
};

}  // namespace engine
