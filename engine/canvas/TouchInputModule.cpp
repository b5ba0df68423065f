/*
 * Passes touches to the base module's processing, with no mouse fallback. The selected object gets
 * its update event first, even in frames without a touch, as long as this module is the one
 * processing.
 */
#include "engine/canvas/TouchInputModule.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"

namespace engine {

void TouchInputModule::Describe(TypeBuilder<TouchInputModule>& t) {
    t.Field("forceModuleActive", &TouchInputModule::forceModuleActive);
}

bool TouchInputModule::ShouldActivateModule() const {
    if (!PointerInputModule::ShouldActivateModule()) return false;
    return forceModuleActive || GetRuntime().Get<Input>().touchCount() > 0;
}

void TouchInputModule::Process() {
    SendUpdateEventToSelectedObject();
    ProcessTouches();
}

}  // namespace engine
