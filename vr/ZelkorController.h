#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace vr {

class VRSensor;
class VRCamera;

// Run-wide state of the VR layer and its one-time set-up. Fresh for every run.
class ZelkorController {
  public:
    struct Fields {
        engine::Ref<VRSensor> vrs;
        engine::Ref<VRCamera> vrCamera;
        engine::Ref<engine::SceneObject> vrSetup;
        float distanceBetweenLens = 0.0f;  // millimetres; below 1: no lens layout
        bool useAntiDrift = false;
        bool useCompassForAntiDrift = false;
        float dpi = 0.0f;
        bool initialized = false;
    };

    static constexpr const char* kLensDistanceKey = "ZLK_lensDistance";
    static constexpr const char* kSensorResource = "ZelkorResources/VRSensor";

    static Fields& State();
    static void Init();
    static void CalculateDPI();
};

}  // namespace vr
