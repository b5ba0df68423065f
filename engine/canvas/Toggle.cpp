/*
 * Holds an on/off state and fades a graphic to match. Clicks and SetIsOn share one path that
 * ignores a repeat of the current state.
 */
#include "engine/canvas/Toggle.h"

#include "engine/canvas/Graphic.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void Toggle::Describe(TypeBuilder<Toggle>& t) {
    t.Inherit<Selectable>();
    t.Field("isOn", &Toggle::isOn);
    t.Field("graphic", &Toggle::graphic);
    t.Field("onValueChanged", &Toggle::onValueChanged);
    t.Method("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn) return;
    // The state and the mark change before the event fires, so listeners that read isOn see the
    // new value.
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(*this, CallArg(on));
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    // The mark fades rather than deactivates, so its object keeps its state.
    if (Graphic* g = graphic.Get()) g->SetFade(isOn ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::OnCreated() { onValueChanged.Check(*this); }

void Toggle::OnEnabled() {
    Selectable::OnEnabled();
    // Shows the loaded state without notifying anyone.
    ShowGraphic();
}

}  // namespace engine
