#include "vr/ZelkorInput.h"

namespace vr {

// The mapping itself arrives with the joystick layer; until then every joystick reads
// through the engine's default axes.
void ZelkorInput::LoadJoystickPrefs() {}

}  // namespace vr
