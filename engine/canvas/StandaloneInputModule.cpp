/*
 * Samples the mouse and feeds either touches or one mouse pointer to the base module's processing.
 * UpdateModule has to run before ShouldActivateModule, which detects movement by comparing the
 * last two sampled positions.
 */
#include "engine/canvas/StandaloneInputModule.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"

namespace engine {

void StandaloneInputModule::Describe(TypeBuilder<StandaloneInputModule>& t) {
    t.Field("forceModuleActive", &StandaloneInputModule::forceModuleActive);
}

void StandaloneInputModule::UpdateModule() {
    const Input& input = GetRuntime().Get<Input>();
    // The old position must be saved before the new one overwrites it, or movement would go
    // unnoticed.
    lastMousePosition_ = mousePosition_;
    mousePosition_ = input.mousePosition();
}

bool StandaloneInputModule::ShouldActivateModule() const {
    if (!PointerInputModule::ShouldActivateModule()) return false;
    if (forceModuleActive) return true;
    const Input& input = GetRuntime().Get<Input>();
    return input.touchCount() > 0 || input.GetMouseButton(0) || input.GetMouseButtonDown(0) ||
           mousePosition_ != lastMousePosition_;
}

void StandaloneInputModule::Process() {
    SendUpdateEventToSelectedObject();
    const Input& input = GetRuntime().Get<Input>();
    // While a finger is down the mouse is not read, so one press cannot act through both.
    if (input.touchCount() > 0) {
        ProcessTouches();
        return;
    }
    PointerSample s;
    s.id = kMouseId;
    s.position = input.mousePosition();
    s.pressed = input.GetMouseButtonDown(0);
    s.released = input.GetMouseButtonUp(0);
    s.held = input.GetMouseButton(0);
    ProcessPointer(s);
}

}  // namespace engine
