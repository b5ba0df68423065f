#include "vr/RegisterTypes.h"

#include "engine/core/TypeBuilder.h"
#include "vr/ChangeCameraEye.h"
#include "vr/NewLensCorrection.h"
#include "vr/VRCalibration.h"
#include "vr/VRCamera.h"
#include "vr/VRSensor.h"

namespace vr {

void RegisterTypes(engine::TypeRegistry& registry) {
    registry.Register<VRSensor>("VRSensor");
    registry.Register<VRCalibration>("VRCalibration");
    registry.Register<VRCamera>("VRCamera");
    registry.Register<ChangeCameraEye>("ChangeCameraEye");
    registry.Register<NewLensCorrection>("NewLensCorrection");
}

}  // namespace vr
