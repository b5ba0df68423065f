/*
 * Sends pointer clicks and clicks from code through the same Press, so the onClick bindings run
 * under one rule: the button must be interactable.
 */
#include "engine/canvas/Button.h"

#include "engine/core/TypeBuilder.h"

namespace engine {

void Button::Describe(TypeBuilder<Button>& t) {
    t.Inherit<Selectable>();
    t.Field("onClick", &Button::onClick);
    t.Method("Press", &Button::Press);
}

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke(*this);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::OnCreated() { onClick.Check(*this); }

}  // namespace engine
