#pragma once

#include "engine/canvas/EventHandlers.h"
#include "engine/canvas/Selectable.h"
#include "engine/canvas/UiEvent.h"

namespace engine {

class RectTransform;

// A value between a minimum and a maximum, shown by a fill rectangle and a handle, set by
// pressing or dragging along the slider. The value-changed bindings receive the new value.
class Slider : public Selectable, public IDragHandler {
  public:
    enum class Direction { kLeftToRight = 0, kRightToLeft, kBottomToTop, kTopToBottom };
    static void Describe(TypeBuilder<Slider>& t);

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::kLeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    float value = 0.0f;  // as loaded; change it through SetValue
    UiEvent onValueChanged;

    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnCreated() override;
    void OnEnabled() override;

  private:
    float Clamp(float v) const;
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& eventData);
    bool Set(float v, bool notify);
};

}  // namespace engine
