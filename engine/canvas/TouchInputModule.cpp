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
    return forceModuleActive || GetRuntime().Service<Input>().touchCount() > 0;
}

void TouchInputModule::Process() {
    SendUpdateEventToSelectedObject();
    for (const Touch& t : GetRuntime().Service<Input>().touches()) {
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

}  // namespace engine
