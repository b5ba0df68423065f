/*
 * Polls the input system every frame and logs what it finds, keeping no state between frames, so a
 * held button logs again on each frame.
 */
#include "vr/JoyStickTestAgain.h"

#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"

namespace vr {

void JoyStickTestAgain::Describe(engine::TypeBuilder<JoyStickTestAgain>&) {}

void JoyStickTestAgain::OnUpdate() {
    engine::Runtime& rt = GetRuntime();
    engine::Input& in = rt.Get<engine::Input>();
    engine::Log& log = rt.GetLog();
    const std::vector<std::string> names = in.GetJoystickNames();
    if (names.empty()) {
        log.Info("NOOOOOO joyStick");
    } else {
        for (const std::string& name : names) log.Info(name + "-connecteed");
    }
    // This scan reads "Axis0".."Axis19", one below the mapping's numbering.
    for (int i = 0; i < 20; ++i) {
        if (in.GetKey("joystick button " + std::to_string(i)))
            log.Info("put button " + std::to_string(i));
        const float v = in.GetAxis("Axis" + std::to_string(i));
        // Half deflection is the threshold in both directions: 0.6 and -0.6 are logged, while 0.5
        // and smaller resting offsets are not.
        if (v > 0.5f || v < -0.5f) log.Info("Set axis " + std::to_string(i));
    }
}

}  // namespace vr
