#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Camera;
class Graphic;
class RectTransform;
template <class T>
class TypeBuilder;

enum class CanvasRenderMode { kScreenSpaceOverlay = 0, kWorldSpace = 1 };

// The root of a UI: an overlay on the screen (its rectangle is the screen, one unit a pixel,
// origin bottom-left) or a rectangle in the world seen through cameras, whose event camera
// turns screen points into rays. Graphics draw in hierarchy order, later ones in front.
class Canvas : public Component {
  public:
    static void Describe(TypeBuilder<Canvas>& t);

    CanvasRenderMode renderMode = CanvasRenderMode::kScreenSpaceOverlay;
    Ref<Camera> worldCamera;  // world space: the camera for events
    int sortingOrder = 0;     // between canvases of one kind, higher in front
    // Overlays laid out in pixels for one screen size: when set, the overlay is scaled by
    // min(width / x, height / y) so the same layout fits smaller and larger screens whole.
    Vec2 referenceResolution{0.0f, 0.0f};

    RectTransform* GetRectTransform() const;
    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    // The camera for events: none for overlays; for world space `worldCamera`, else the
    // main camera.
    Camera* EventCamera() const;
    // Overlays fit their rectangle to the screen; called before ray casts and drawing.
    void UpdateLayout();
    // Pixels per layout unit of an overlay: 1 without a reference resolution.
    float ScaleFactor() const;
    // Active graphics at and under this object (nested canvases included) in draw order,
    // parents before children, siblings in order; each one's depth is set from its place.
    const std::vector<Graphic*>& CollectGraphics();

    void OnCreated() override;
    void OnEnabled() override;

  private:
    std::vector<Graphic*> graphics_;
};

}  // namespace engine
