/*
 * Passes three animated values on each frame: speed and pitch go into the shared state of two
 * other components, the field of view straight to both cameras.
 */
#include "ride/TimeScaler.h"

#include "ride/AudioMasterControll.h"
#include "ride/TimeScaleControll.h"

namespace ride {

void TimeScaler::Describe(engine::TypeBuilder<TimeScaler>& t) {
    t.Field("_myTimeScaleF", &TimeScaler::_myTimeScaleF);
    t.Field("pitchValue", &TimeScaler::pitchValue);
    t.Field("camera1", &TimeScaler::camera1);
    t.Field("camera2", &TimeScaler::camera2);
    t.Field("fov1", &TimeScaler::fov1);
}

// Overrides values loaded from scene data.
void TimeScaler::OnFirstRun() {
    _myTimeScaleF = 1.0f;
    pitchValue = 1.0f;
    fov1 = 115.0f;
}

void TimeScaler::OnUpdate() {
    // Only stored here; the engine's time scale changes when TimeScaleControll next updates.
    TimeScaleControll::Shared(GetRuntime())._timeScale = _myTimeScaleF;
    AudioMasterControll::Shared(GetRuntime()).masterPitchValue = pitchValue;
    if (camera1) camera1->SetFieldOfView(fov1);
    if (camera2) camera2->SetFieldOfView(fov1);
}

}  // namespace ride
