#pragma once

#include "engine/canvas/EventHandlers.h"
#include "engine/canvas/Selectable.h"
#include "engine/canvas/UiEvent.h"

namespace engine {

class Graphic;

// An on/off control: a click flips it; `graphic` (the check mark) shows while it is on; the
// value-changed bindings receive the new state.
class Toggle : public Selectable, public IPointerClickHandler {
  public:
    static void Describe(TypeBuilder<Toggle>& t);

    bool isOn = true;  // as loaded; change it through SetIsOn
    Ref<Graphic> graphic;
    UiEvent onValueChanged;

    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnCreated() override;
    void OnEnabled() override;

  private:
    void ShowGraphic();
};

}  // namespace engine
