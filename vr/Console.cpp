/*
 * Logs the lens distance from the settings store on first run, not the live value in
 * ZelkorController, and prints 0 when none is stored.
 */
#include "vr/Console.h"

#include <sstream>

#include "engine/core/Runtime.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/TypeBuilder.h"
#include "vr/ZelkorController.h"

namespace vr {

void Console::Describe(engine::TypeBuilder<Console>&) {}

void Console::OnFirstRun() {
    engine::Runtime& rt = GetRuntime();
    Owner().SetSurvivesLoads(true);
    std::ostringstream text;
    text << rt.Settings().GetFloat(ZelkorController::kLensDistanceKey, 0.0f);
    rt.GetLog().Info(text.str());
}

}  // namespace vr
