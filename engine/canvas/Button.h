#pragma once

#include "engine/canvas/EventHandlers.h"
#include "engine/canvas/Selectable.h"
#include "engine/canvas/UiEvent.h"

namespace engine {

// Runs its click bindings when clicked while interactable.
class Button : public Selectable, public IPointerClickHandler {
  public:
    static void Describe(TypeBuilder<Button>& t);

    UiEvent onClick;

    // A click from code: the bindings run when the button is interactable.
    void Press();

    void OnPointerClick(PointerEventData& eventData) override;
    void OnCreated() override;
};

}  // namespace engine
