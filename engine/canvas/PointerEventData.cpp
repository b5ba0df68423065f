/*
 * Finds the event camera through the ray caster that produced the current or the press hit, or
 * null without one.
 */
#include "engine/canvas/PointerEventData.h"

#include "engine/canvas/GraphicRaycaster.h"

namespace engine {

Camera* PointerEventData::enterEventCamera() const {
    GraphicRaycaster* m = pointerCurrentRaycast.module.Get();
    return m ? m->EventCamera() : nullptr;
}

Camera* PointerEventData::pressEventCamera() const {
    GraphicRaycaster* m = pointerPressRaycast.module.Get();
    return m ? m->EventCamera() : nullptr;
}

}  // namespace engine
