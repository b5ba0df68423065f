/*
 * Keeps a number inside a range and mirrors it in the anchors of a fill and a handle. Code calls,
 * presses and drags all end in Set, which clamps, stores, redraws and then notifies if the stored
 * number changed. Pointer input is first turned into a fraction of the track, then into a value.
 * Direction decides both which axis is used and whether the fraction is mirrored, so drawing and
 * pointer reading must treat it alike.
 */
#include "engine/canvas/Slider.h"

#include <cmath>

#include "engine/canvas/PointerEventData.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/RectTransformUtility.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void Slider::Describe(TypeBuilder<Slider>& t) {
    t.Inherit<Selectable>();
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("direction", &Slider::direction);
    t.Field("minValue", &Slider::minValue);
    t.Field("maxValue", &Slider::maxValue);
    t.Field("wholeNumbers", &Slider::wholeNumbers);
    t.Field("value", &Slider::value);
    t.Field("onValueChanged", &Slider::onValueChanged);
    t.Method("SetValue", &Slider::SetValue);
}

float Slider::Clamp(float v) const {
    // NaN and infinities fall back to the minimum, so they cannot reach the anchors through the
    // value.
    if (!std::isfinite(v)) v = minValue;
    // Ordering the ends here lets minValue exceed maxValue, which makes the slider run backwards
    // instead of breaking the clamp.
    float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
    v = Math::Clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

bool Slider::Set(float v, bool notify) {
    v = Clamp(v);
    // The comparison uses the clamped number, so dragging on past an end does not notify again.
    bool changed = v != value;
    value = v;
    // Redraws even when the value is unchanged, because the range or direction may have been
    // edited directly.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(*this, CallArg(v));
    return changed;
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::NormalizedValue() const {
    // Equal ends leave no span to divide by, so the slider counts as empty.
    if (maxValue == minValue) return 0.0f;
    return Math::InverseLerp(minValue, maxValue, value);
}

void Slider::SetNormalizedValue(float t) {
    // With a range of 10 to 20, t = 0.25 gives 12.5, which Clamp rounds to 13 when wholeNumbers is
    // set.
    SetValue(minValue + (maxValue - minValue) * Math::Clamp01(t));
}

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    int axis = direction == Direction::kLeftToRight || direction == Direction::kRightToLeft ? 0 : 1;
    bool reverse = direction == Direction::kRightToLeft || direction == Direction::kTopToBottom;
    if (RectTransform* fill = fillRect.Get()) {
        Vec2 lo = fill->AnchorMin(), hi = fill->AnchorMax();
        // At t = 0.3 a reversed fill spans anchors 0.7 to 1, a normal one 0 to 0.3. The other axis
        // keeps its anchors.
        if (reverse) {
            lo[axis] = 1.0f - t;
            hi[axis] = 1.0f;
        } else {
            lo[axis] = 0.0f;
            hi[axis] = t;
        }
        fill->SetAnchorMin(lo);
        fill->SetAnchorMax(hi);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vec2 lo = handle->AnchorMin(), hi = handle->AnchorMax();
        lo[axis] = hi[axis] = reverse ? 1.0f - t : t;
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
    }
}

void Slider::SetFromPointer(const PointerEventData& eventData) {
    // The track is the fill's (else the handle's) parent rectangle, else the slider itself.
    RectTransform* track = nullptr;
    for (RectTransform* r : {fillRect.Get(), handleRect.Get()})
        if (r && !track) track = dynamic_cast<RectTransform*>(r->Parent());
    if (!track) track = dynamic_cast<RectTransform*>(&GetTransform());
    if (!track) return;
    Vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            *track, eventData.position, eventData.pressEventCamera(), local))
        return;
    RectTransform::Rect r = track->GetRect();
    int axis = direction == Direction::kLeftToRight || direction == Direction::kRightToLeft ? 0 : 1;
    float size = r.Size()[axis];
    // A collapsed track has no length to divide by, so the value stays as it was.
    if (size <= 0.0f) return;
    // With the track starting at -50 and 200 long, a local coordinate of 0 gives 0.25, or 0.75
    // when reversed. Results outside 0 to 1 are clamped by SetNormalizedValue.
    float t = (local[axis] - r.Min()[axis]) / size;
    if (direction == Direction::kRightToLeft || direction == Direction::kTopToBottom) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (IsInteractable()) SetFromPointer(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (IsInteractable()) SetFromPointer(eventData);
}

void Slider::OnCreated() { onValueChanged.Check(*this); }

void Slider::OnEnabled() {
    Selectable::OnEnabled();
    // The loaded value is brought into range without notifying, since enabling is not a change by
    // the user.
    value = Clamp(value);
    UpdateVisuals();
}

}  // namespace engine
