/*
 * Loader re-arms itself every 5 seconds: its first pass hides the object named "Logo" and sets
 * isLogo, and with that flag set each later pass loads the scene named in LevelToLoad.
 */
#include "vr/VRCalibration.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeBuilder.h"

namespace vr {

void VRCalibration::Describe(engine::TypeBuilder<VRCalibration>& t) {
    t.Field("LevelToLoad", &VRCalibration::LevelToLoad);
    t.Method("Loader", &VRCalibration::Loader);
}

void VRCalibration::OnFirstRun() { Invoke("Loader", 2.0f); }

void VRCalibration::Loader() {
    engine::Runtime& rt = GetRuntime();
    if (isLogo) {
        rt.Scenes().LoadScene(LevelToLoad);
    } else {
        if (engine::SceneObject* logo = rt.FindObject("Logo")) logo->SetActive(false);
        isLogo = true;
    }
    Invoke("Loader", 5.0f);
}

}  // namespace vr
