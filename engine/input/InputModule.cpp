/*
 * Connects input to a runtime by installing an Input object there.
 */
#include "engine/input/InputModule.h"

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace engine {

void InputModule::Install(Runtime& runtime) const { runtime.Install<Input>(); }

}  // namespace engine
