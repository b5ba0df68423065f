#pragma once

#include <vector>

#include "engine/canvas/PointerEventData.h"
#include "engine/canvas/RaycastResult.h"
#include "engine/core/Component.h"

namespace engine {

class Camera;
class Canvas;
template <class T>
class TypeBuilder;

// Finds the graphics of its canvas under a screen point. Overlays: rectangles that contain
// the point. World space: the ray from the event camera through the point, met on each
// rectangle's plane in front of the camera.
class GraphicRaycaster : public Component {
  public:
    static void Describe(TypeBuilder<GraphicRaycaster>& t);

    // Graphics seen from behind are skipped.
    bool ignoreReversedGraphics = true;

    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results);
    Canvas* GetCanvas() const;
    Camera* EventCamera() const;
};

}  // namespace engine
