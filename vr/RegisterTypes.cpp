/*
 * Binds each component class of the module to the string name it is registered under.
 * RegisterTypes makes one Register call per class on the registry it is given and keeps no state
 * of its own. A new component needs both its include and a line here.
 */
#include "vr/RegisterTypes.h"

#include "engine/core/TypeBuilder.h"
#include "vr/ChangeCameraEye.h"
#include "vr/Console.h"
#include "vr/HUDFPS.h"
#include "vr/JoyStickTestAgain.h"
#include "vr/JoystickSetup.h"
#include "vr/JoystickSetupDemo.h"
#include "vr/JoystickSetupParameters.h"
#include "vr/NewLensCorrection.h"
#include "vr/VRCalibration.h"
#include "vr/VRCamera.h"
#include "vr/VRInputModule.h"
#include "vr/VRSensor.h"
#include "vr/VRSetupGUI.h"
#include "vr/VR_UIpointer.h"
#include "vr/VR_canvas.h"
#include "vr/VR_canvasUIcontroller.h"
#include "vr/ZelkorPhoneStart.h"
#include "vr/ZlkUIAppearScript.h"

namespace vr {

// The names are string literals separate from the class names, so renaming a class does not change
// its registered name.
void RegisterTypes(engine::TypeRegistry& registry) {
    registry.Register<VRSensor>("VRSensor");
    registry.Register<VRCalibration>("VRCalibration");
    registry.Register<VRCamera>("VRCamera");
    registry.Register<ChangeCameraEye>("ChangeCameraEye");
    registry.Register<NewLensCorrection>("NewLensCorrection");
    registry.Register<JoystickSetup>("JoystickSetup");
    registry.Register<JoystickSetupParameters>("JoystickSetupParameters");
    registry.Register<JoystickSetupDemo>("JoystickSetupDemo");
    registry.Register<JoyStickTestAgain>("JoyStickTestAgain");
    registry.Register<VRSetupGUI>("VRSetupGUI");
    registry.Register<ZlkUIAppearScript>("ZlkUIAppearScript");
    registry.Register<ZelkorPhoneStart>("ZelkorPhoneStart");
    registry.Register<HUDFPS>("HUDFPS");
    registry.Register<Console>("Console");
    // This name must stay equal to InputModeSwitch::kGazeModuleType. Otherwise the lookup there
    // finds no type and the gaze module is left unswitched.
    registry.Register<VRInputModule>("VRInputModule");
    registry.Register<VR_canvasUIcontroller>("VR_canvasUIcontroller");
    registry.Register<VR_canvas>("VR_canvas");
    registry.Register<VR_UIpointer>("VR_UIpointer");
}

}  // namespace vr
