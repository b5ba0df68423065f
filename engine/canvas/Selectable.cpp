/*
 * Tracks whether a pointer is over or pressing a control and shows that state as a tint on a
 * graphic. The pointer events change the flags and then call UpdateTint, which picks the colour
 * anew from all conditions. A press also makes the owner the event system's selected object.
 */
#include "engine/canvas/Selectable.h"

#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/PointerEventData.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void Selectable::Describe(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Field("normalColor", &Selectable::normalColor);
    t.Field("highlightedColor", &Selectable::highlightedColor);
    t.Field("pressedColor", &Selectable::pressedColor);
    t.Field("disabledColor", &Selectable::disabledColor);
}

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(Owner());
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::UpdateTint() {
    Graphic* g = TargetGraphic();
    if (!g) return;
    // The order is the priority: disabled beats pressed, and pressed beats hovered.
    if (!IsInteractable())
        g->SetTint(disabledColor);
    else if (pointerDown_)
        g->SetTint(pressedColor);
    else if (pointerInside_)
        g->SetTint(highlightedColor);
    else
        g->SetTint(normalColor);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    // Recorded even when not interactable, so a later UpdateTint can show the highlight.
    pointerInside_ = true;
    UpdateTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    UpdateTint();
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    // A control that is not interactable takes neither the press nor the selection.
    if (!IsInteractable()) return;
    pointerDown_ = true;
    if (EventSystem* es = eventData.GetEventSystem())
        es->SetSelectedGameObject(&Owner(), eventData);
    UpdateTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared without an interactable check, so a control disabled in mid-press does not stay
    // pressed.
    pointerDown_ = false;
    UpdateTint();
}

void Selectable::OnSelect(BaseEventData&) { selected_ = true; }

void Selectable::OnDeselect(BaseEventData&) { selected_ = false; }

void Selectable::OnEnabled() { UpdateTint(); }

void Selectable::OnDisabled() {
    // Forgets hover and press, so enabling again starts from neither.
    pointerInside_ = pointerDown_ = false;
    UpdateTint();
}

}  // namespace engine
