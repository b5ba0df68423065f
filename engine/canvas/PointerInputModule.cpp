/*
 * Turns samples of the mouse and touches into hover, press, click and drag events. Each pointer id
 * has a record that lives across frames, and ProcessPointer updates its position and ray cast
 * before running press, release, hover and drag in that order. A press stores its target, the drag
 * target and the press position, which the later drag and release steps rely on. Touch records are
 * removed once the touch ends, and deactivating the module drops all records and the selection.
 */
#include "engine/canvas/PointerInputModule.h"

#include <cmath>

#include "engine/canvas/EventSystem.h"
#include "engine/canvas/ExecuteEvents.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace engine {

namespace {
constexpr double kDoubleClickSeconds = 0.3;
}

// Creates the record on first sight of an id; `created` tells the caller that its position holds
// no earlier sample.
PointerEventData& PointerInputModule::GetPointer(int id, bool& created) {
    auto it = pointers_.find(id);
    created = it == pointers_.end();
    if (created) {
        auto data = std::make_unique<PointerEventData>(eventSystem());
        data->pointerId = id;
        it = pointers_.emplace(id, std::move(data)).first;
    }
    return *it->second;
}

PointerEventData* PointerInputModule::FindPointer(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : it->second.get();
}

void PointerInputModule::ProcessPointer(const PointerSample& sample) {
    EventSystem* es = eventSystem();
    if (!es) return;
    bool created = false;
    PointerEventData& data = GetPointer(sample.id, created);
    data.Reset();
    // Must be read before the position is overwritten: moving from (100, 50) to (104, 50) gives
    // (4, 0). A new pointer gets zero instead of a jump from the origin.
    data.delta = created ? Vec2(0.0f) : sample.position - data.position;
    data.position = sample.position;
    data.scrollDelta = Vec2(0.0f);
    es->RaycastAll(data, raycastResultCache);
    data.pointerCurrentRaycast = FindFirstRaycast(raycastResultCache);
    raycastResultCache.clear();
    SceneObject* over = data.pointerCurrentRaycast.gameObject.Get();

    if (sample.pressed) ProcessPress(data, over);
    if (sample.released) ProcessRelease(data, over);
    // ProcessRelease does its own hover update, so a release skips this one.
    if (!sample.released) HandlePointerExitAndEnter(data, over);
    if (sample.held && !sample.released) ProcessDrag(data);
}

void PointerInputModule::ProcessPress(PointerEventData& data, SceneObject* over) {
    data.eligibleForClick = true;
    // With no movement, ProcessDrag returns early in the frame of the press.
    data.delta = Vec2(0.0f);
    data.dragging = false;
    data.used = false;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // The old selection is cleared before the down handlers run, since those may select the new
    // object.
    DeselectIfSelectionChanged(over, data);
    if (data.pointerEnter.Get() != over) HandlePointerExitAndEnter(data, over);

    SceneObject* pressed = ExecuteEvents::PointerDownHierarchy(over, data);
    // When nothing takes the down event, the click handler still counts as pressed, so objects
    // that only handle clicks can be clicked.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    double now = GetRuntime().GetTime().realtimeSinceStartup;
    // Times run from press to press on the same object: a second press after 0.2 s counts 2, one
    // after 0.4 s starts again at 1.
    if (pressed && pressed == data.lastPress.Get() && now - data.clickTime < kDoubleClickSeconds)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = Ref<SceneObject>(pressed);
    data.rawPointerPress = Ref<SceneObject>(over);
    data.pointerDrag = Ref<SceneObject>(ExecuteEvents::GetEventHandler<IDragHandler>(over));
}

void PointerInputModule::ProcessRelease(PointerEventData& data, SceneObject* over) {
    SceneObject* pressed = data.pointerPress.Get();
    ExecuteEvents::PointerUp(pressed, data);
    SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // A click needs the release to be over the same handler that took the press; sliding off
    // before letting go cancels it.
    if (pressed && pressed == clickHandler && data.eligibleForClick)
        ExecuteEvents::PointerClick(pressed, data);
    data.eligibleForClick = false;
    data.lastPress = data.pointerPress;
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
    data.dragging = false;
    data.pointerDrag.Reset();
    if (over != data.pointerEnter.Get()) {
        // Leaves everything hovered before entering the new object, instead of going straight from
        // one to the other.
        HandlePointerExitAndEnter(data, nullptr);
        HandlePointerExitAndEnter(data, over);
    }
}

void PointerInputModule::ProcessDrag(PointerEventData& data) {
    SceneObject* target = data.pointerDrag.Get();
    if (!target || !data.IsPointerMoving()) return;
    if (!data.dragging) {
        EventSystem* es = eventSystem();
        float threshold = es ? static_cast<float>(es->pixelDragThreshold) : 10.0f;
        // Measured from the press position, not per frame: with a threshold of 10, an offset of
        // (6, 6) is about 8.5 and waits, while (8, 8) is about 11.3 and starts the drag. Once
        // dragging, the distance is no longer tested.
        if (glm::length(data.position - data.pressPosition) < threshold) return;
        data.dragging = true;
        // A drag that starts on something else than the pressed object ends that press.
        if (data.pointerPress.Get() != target) {
            // With pointerPress cleared, the release finds nothing to click, and lastPress ends up
            // empty, so the next press counts as 1.
            ExecuteEvents::PointerUp(data.pointerPress.Get(), data);
            data.eligibleForClick = false;
            data.pointerPress.Reset();
            data.rawPointerPress.Reset();
        }
    }
    ExecuteEvents::Drag(target, data);
}

void PointerInputModule::DeselectIfSelectionChanged(SceneObject* over, BaseEventData& data) {
    EventSystem* es = eventSystem();
    if (!es) return;
    // Pressing where nothing can be selected gives null here, which clears an existing selection;
    // pressing the selected object keeps it.
    SceneObject* handler = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
    if (handler != es->currentSelectedGameObject()) es->SetSelectedGameObject(nullptr, data);
}

void PointerInputModule::RemovePointer(int id) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // Taken out of the map before the exit events, so a handler that looks up this id finds
    // nothing while the record stays alive until the function returns.
    std::unique_ptr<PointerEventData> data = std::move(it->second);
    pointers_.erase(it);
    HandlePointerExitAndEnter(*data, nullptr);
}

void PointerInputModule::ProcessTouches() {
    for (const Touch& t : GetRuntime().Get<Input>().touches()) {
        PointerSample s;
        s.id = t.fingerId;
        s.position = t.position;
        s.pressed = t.phase == TouchPhase::kBegan;
        s.released = t.phase == TouchPhase::kEnded || t.phase == TouchPhase::kCanceled;
        s.held = !s.released;
        ProcessPointer(s);
        if (s.released) RemovePointer(t.fingerId);
    }
}

bool PointerInputModule::SendUpdateEventToSelectedObject() {
    EventSystem* es = eventSystem();
    SceneObject* selected = es ? es->currentSelectedGameObject() : nullptr;
    if (!selected) return false;
    BaseEventData& data = GetBaseEventData();
    ExecuteEvents::UpdateSelected(selected, data);
    return data.used;
}

void PointerInputModule::ClearSelection() {
    // The ids are copied first because RemovePointer erases from the map, which would invalidate
    // the loop over it.
    std::vector<int> ids;
    for (auto& [id, data] : pointers_) ids.push_back(id);
    for (int id : ids) RemovePointer(id);
    if (EventSystem* es = eventSystem()) es->SetSelectedGameObject(nullptr, GetBaseEventData());
}

void PointerInputModule::DeactivateModule() { ClearSelection(); }

}  // namespace engine
