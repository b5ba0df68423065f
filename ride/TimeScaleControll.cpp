/*
 * Resets the class-wide speed to 1 on creation and hands it to the engine's clock every update.
 */
#include "ride/TimeScaleControll.h"

namespace ride {

void TimeScaleControll::Describe(engine::TypeBuilder<TimeScaleControll>&) {}

void TimeScaleControll::OnCreated() { Shared(GetRuntime())._timeScale = 1.0f; }

void TimeScaleControll::OnUpdate() {
    GetRuntime().GetTime().SetTimeScale(Shared(GetRuntime())._timeScale);
}

}  // namespace ride
