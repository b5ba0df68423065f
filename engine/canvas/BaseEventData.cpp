/*
 * Holds the event system through a Ref and asks it for the selection on each call, so the answer
 * follows later selection changes and is null without a system.
 */
#include "engine/canvas/BaseEventData.h"

#include "engine/canvas/EventSystem.h"

namespace engine {

BaseEventData::BaseEventData(EventSystem* eventSystem) : eventSystem_(eventSystem) {}

EventSystem* BaseEventData::GetEventSystem() const { return eventSystem_.Get(); }

SceneObject* BaseEventData::selectedObject() const {
    EventSystem* es = eventSystem_.Get();
    return es ? es->currentSelectedGameObject() : nullptr;
}

}  // namespace engine
