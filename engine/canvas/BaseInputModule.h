#pragma once

#include <memory>
#include <vector>

#include "engine/canvas/BaseEventData.h"
#include "engine/canvas/PointerEventData.h"
#include "engine/canvas/RaycastResult.h"
#include "engine/core/Component.h"

namespace engine {

class EventSystem;

// An input module of the event system on the same object: turns some input into pointer
// events. The event system calls Process once a frame on the one active module.
class BaseInputModule : public Component {
  public:
    virtual void Process() = 0;
    // Whether this module wants to be the one that processes.
    virtual bool ShouldActivateModule() const { return IsActiveAndEnabled(); }
    virtual bool IsModuleSupported() const { return true; }
    virtual void ActivateModule() {}
    virtual void DeactivateModule() {}
    // Called every frame on every enabled module before the active one processes.
    virtual void UpdateModule() {}

    // Whether the event system made this its processing module.
    bool IsActive() const;
    EventSystem* eventSystem() const;

    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& results);
    // Sends pointer-exit to the hovered objects that are not ancestors of `newEnter` (innermost
    // first), then pointer-enter from below the shared ancestor down to `newEnter`.
    void HandlePointerExitAndEnter(PointerEventData& eventData, SceneObject* newEnter);
    // One reused record for events that carry no pointer (update-selected, select).
    BaseEventData& GetBaseEventData();

    void OnEnabled() override;
    void OnDisabled() override;

  protected:
    std::vector<RaycastResult> raycastResultCache;

  private:
    std::unique_ptr<BaseEventData> baseEventData_;
};

}  // namespace engine
