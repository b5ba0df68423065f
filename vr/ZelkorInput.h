#pragma once

namespace vr {

// Run-wide remappable joystick input.
class ZelkorInput {
  public:
    // Loads the stored mapping of the connected joystick.
    static void LoadJoystickPrefs();
};

}  // namespace vr
