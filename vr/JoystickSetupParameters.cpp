/*
 * Registers the list of controls as a field under the name `controlsToSetup`.
 */
#include "vr/JoystickSetupParameters.h"

#include "engine/core/TypeBuilder.h"

namespace vr {

void JoystickSetupParameters::Describe(engine::TypeBuilder<JoystickSetupParameters>& t) {
    t.Field("controlsToSetup", &JoystickSetupParameters::controlsToSetup);
}

}  // namespace vr
