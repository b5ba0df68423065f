/*
 * Gives input modules their link to the event system on the same object and the shared hover
 * tracking. HandlePointerExitAndEnter compares the previous target in the pointer data with the
 * new one, sends exits and enters along the two parent chains, and keeps the hovered list in step
 * with what was sent. Enabling or disabling a module makes the event system update its modules.
 */
#include "engine/canvas/BaseInputModule.h"

#include <algorithm>

#include "engine/canvas/EventSystem.h"
#include "engine/canvas/ExecuteEvents.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {

SceneObject* ParentOf(SceneObject* o) {
    Transform* p = o->GetTransform().Parent();
    return p ? &p->Owner() : nullptr;
}

// Walks up from a and tests each step against the whole chain of b, so the first match is the
// nearest shared ancestor. Either object may itself be the result.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
    if (!a || !b) return nullptr;
    for (SceneObject* x = a; x; x = ParentOf(x))
        for (SceneObject* y = b; y; y = ParentOf(y))
            if (x == y) return x;
    return nullptr;
}

}  // namespace

EventSystem* BaseInputModule::eventSystem() const { return GetComponent<EventSystem>(); }

bool BaseInputModule::IsActive() const {
    EventSystem* es = eventSystem();
    return es && es->currentInputModule() == this;
}

// The record is created on first use and shared by later calls, each of which clears its used
// flag. Callers should finish with one event before asking for the next.
BaseEventData& BaseInputModule::GetBaseEventData() {
    if (!baseEventData_) baseEventData_ = std::make_unique<BaseEventData>(eventSystem());
    baseEventData_->Reset();
    return *baseEventData_;
}

// The first valid entry wins, so the order of the list decides priority. Without one, a default
// result comes back.
RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& results) {
    for (const RaycastResult& r : results)
        if (r.IsValid()) return r;
    return {};
}

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter) {
    SceneObject* oldEnter = data.pointerEnter.Get();
    // Leaving everything (or entering from nothing): every hovered object gets its exit,
    // innermost first.
    if (!newEnter || !oldEnter) {
        // Taken into a local list before handlers run, so their changes to data.hovered cannot
        // disturb the loops here. The clear is needed because a moved-from vector has no specified
        // content.
        std::vector<Ref<SceneObject>> hovered = std::move(data.hovered);
        data.hovered.clear();
        std::vector<SceneObject*> chain;
        for (SceneObject* t = oldEnter; t; t = ParentOf(t)) chain.push_back(t);
        // Hovered objects no longer above the old target, for instance after reparenting, are
        // appended so that they get their exit too.
        for (const Ref<SceneObject>& h : hovered)
            if (h && std::find(chain.begin(), chain.end(), h.Get()) == chain.end())
                chain.push_back(h.Get());
        for (SceneObject* t : chain) {
            bool wasHovered = std::any_of(hovered.begin(), hovered.end(),
                                          [t](const Ref<SceneObject>& h) { return h.Get() == t; });
            if (wasHovered) ExecuteEvents::PointerExit(t, data);
        }
        if (!newEnter) {
            data.pointerEnter.Reset();
            return;
        }
        oldEnter = nullptr;
    }
    if (oldEnter == newEnter) return;
    // Moving from A to B under one panel makes the panel the root: A exits, B enters and the panel
    // gets neither. A null root lets both loops run to the top of the hierarchy.
    SceneObject* root = CommonRoot(oldEnter, newEnter);
    for (SceneObject* t = oldEnter; t && t != root; t = ParentOf(t)) {
        ExecuteEvents::PointerExit(t, data);
        std::erase_if(data.hovered, [t](const Ref<SceneObject>& h) { return h.Get() == t; });
    }
    // Set between the two loops: exit handlers still see the old target, enter handlers already
    // see the new one. Enters go upward from newEnter.
    data.pointerEnter = Ref<SceneObject>(newEnter);
    for (SceneObject* t = newEnter; t && t != root; t = ParentOf(t)) {
        ExecuteEvents::PointerEnter(t, data);
        data.hovered.emplace_back(t);
    }
}

void BaseInputModule::OnEnabled() {
    if (EventSystem* es = eventSystem()) es->UpdateModules();
}

void BaseInputModule::OnDisabled() {
    if (EventSystem* es = eventSystem()) es->UpdateModules();
}

}  // namespace engine
