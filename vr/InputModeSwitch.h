#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace vr {

// Moves the scene's UI input between touch (a flat panel is open) and gaze (the viewer is in
// the headset). With no event system in the scene, touch brings one up from a resource and
// gaze removes it again.
class InputModeSwitch {
  public:
    static constexpr const char* kEventSystemResource = "ZelkorResources/EventSystem";
    // The gaze module is found by its registered name, so scenes without it still work.
    static constexpr const char* kGazeModuleType = "VRInputModule";

    static void ToTouch(engine::Ref<engine::SceneObject>& tempEventSystem);
    static void ToGaze(engine::Ref<engine::SceneObject>& tempEventSystem);
};

}  // namespace vr
