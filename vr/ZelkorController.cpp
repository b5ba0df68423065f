/*
 * Gives the VR layer its shared state, kept by the current Runtime, and fills it once: first the
 * screen density, then the sensor object, then the saved lens distance. Init marks the state as
 * initialised even if the sensor could not be made, so the failure is reported once and not
 * retried.
 */
#include "vr/ZelkorController.h"

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/SettingsStore.h"
#include "vr/DisplayMetricsAndroid.h"
#include "vr/VRSensor.h"

namespace vr {

ZelkorController::Fields& ZelkorController::State() {
    return engine::Runtime::Current().ClassState<Fields>();
}

void ZelkorController::Init() {
    Fields& s = State();
    if (s.initialized) return;
    engine::Runtime& rt = engine::Runtime::Current();
    CalculateDPI();
    // A sensor already registered is kept, so no second one is created.
    if (!s.vrs) {
        engine::SceneObject* made = rt.GetResources().Instantiate(kSensorResource);
        VRSensor* sensor = made ? made->GetComponent<VRSensor>() : nullptr;
        if (!sensor)
            rt.GetLog().Warning(std::string("ZelkorController: resource ") + kSensorResource +
                                " has no VRSensor; head tracking stays off");
        s.vrs = sensor;
    }
    // With nothing saved the distance is 0, which means no lens layout.
    s.distanceBetweenLens = rt.Settings().GetFloat(kLensDistanceKey, 0.0f);
    s.initialized = true;
}

void ZelkorController::CalculateDPI() {
    engine::Runtime& rt = engine::Runtime::Current();
    Fields& s = State();
    if (rt.App().GetPlatform() == engine::Platform::Android) {
        // A failed read is logged but does not stop the set-up; `dpi` then takes whatever XDPI()
        // returns.
        if (const engine::Status read = DisplayMetricsAndroid::DisplayMetricsAndroidInit(); !read)
            rt.GetLog().Error("ZelkorController: display metrics: " + read.Error());
        s.dpi = DisplayMetricsAndroid::XDPI();
    } else {
        s.dpi = rt.GetScreen().dpi;
    }
}

}  // namespace vr
