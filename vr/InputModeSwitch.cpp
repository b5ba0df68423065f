/*
 * Switches which input modules of the scene's event system are enabled. ToTouch prefers an event
 * system already in the scene and instantiates the resource only when there is none, handing that
 * object back through tempEventSystem. ToGaze reads the same reference to choose between
 * destroying the temporary object and flipping the modules back, so callers must pass the same
 * reference to both.
 */
#include "vr/InputModeSwitch.h"

#include "engine/canvas/EventSystem.h"
#include "engine/canvas/StandaloneInputModule.h"
#include "engine/canvas/TouchInputModule.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace vr {

namespace {

void SetModules(engine::SceneObject& events, bool touch) {
    if (auto* m = events.GetComponent<engine::StandaloneInputModule>()) m->SetEnabled(touch);
    if (auto* m = events.GetComponent<engine::TouchInputModule>()) m->SetEnabled(touch);
    // Matched by registered type rather than by name text.
    const engine::TypeInfo* gaze =
        events.GetRuntime().Types().Find(InputModeSwitch::kGazeModuleType);
    if (!gaze) return;
    for (const auto& c : events.Components())
        if (c->Type() == gaze && !c->DestroyPending()) {
            // The gaze module gets the opposite state of the two pointer modules; only the first
            // live match is switched.
            c->SetEnabled(!touch);
            break;
        }
}

}  // namespace

void InputModeSwitch::ToTouch(engine::Ref<engine::SceneObject>& tempEventSystem) {
    engine::Runtime& rt = engine::Runtime::Current();
    if (auto* events = rt.FindObjectOfType<engine::EventSystem>()) {
        SetModules(events->Owner(), true);
        return;
    }
    engine::SceneObject* made = rt.GetResources().Instantiate(kEventSystemResource);
    if (!made)
        rt.GetLog().Warning(std::string("no event system in the scene and no resource ") +
                            kEventSystemResource + "; touch input stays off");
    // After a failed load this stores null, so a later ToGaze takes its module-switching path
    // instead of destroying anything.
    tempEventSystem = made;
}

void InputModeSwitch::ToGaze(engine::Ref<engine::SceneObject>& tempEventSystem) {
    engine::Runtime& rt = engine::Runtime::Current();
    if (engine::SceneObject* temp = tempEventSystem.Get()) {
        rt.Destroy(*temp);
        tempEventSystem.Reset();
        return;
    }
    if (auto* events = rt.FindObjectOfType<engine::EventSystem>())
        SetModules(events->Owner(), false);
}

}  // namespace vr
