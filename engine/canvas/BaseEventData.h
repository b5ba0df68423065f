#pragma once

#include "engine/core/Ref.h"

namespace engine {

class EventSystem;
class SceneObject;

// What every UI event carries: the event system it came from and whether a handler used it.
class BaseEventData {
  public:
    explicit BaseEventData(EventSystem* eventSystem);
    virtual ~BaseEventData() = default;

    bool used = false;
    void Use() { used = true; }
    void Reset() { used = false; }

    EventSystem* GetEventSystem() const;
    SceneObject* selectedObject() const;

  private:
    Ref<EventSystem> eventSystem_;
};

}  // namespace engine
