/*
 * Rotates its object about the y axis each update and logs full turns, a heading every second and
 * one late announcement.
 */
#include "app/DemoSpinner.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/Waits.h"

namespace app {

// OnFirstRun names Report and Announce by these strings, so a renamed entry must change there too.
void DemoSpinner::Describe(engine::TypeBuilder<DemoSpinner>& t) {
    t.Field("degreesPerSecond", &DemoSpinner::degreesPerSecond);
    t.Method("Report", &DemoSpinner::Report);
    t.Method("Announce", &DemoSpinner::Announce);
}

void DemoSpinner::OnFirstRun() {
    InvokeRepeating("Report", 1.0f, 1.0f);
    StartSequence("Announce", 0.5f);
}

void DemoSpinner::OnUpdate() {
    float step = degreesPerSecond * GetRuntime().GetTime().deltaTime;
    GetTransform().Rotate(engine::Vec3(0, step, 0));
    // turned_ keeps the remainder between updates: at 350 degrees a step of 30 gives 380, logs a
    // turn and leaves 20. The loop counts more than one turn when a long step passes several.
    turned_ += step;
    while (turned_ >= 360.0f) {
        turned_ -= 360.0f;
        ++turns;
        GetRuntime().GetLog().Info("'" + Owner().Name() + "' finished turn " +
                                   std::to_string(turns));
    }
}

void DemoSpinner::Report() {
    auto e = GetTransform().LocalEulerAngles();
    GetRuntime().GetLog().Info("'" + Owner().Name() + "' at t=" +
                               std::to_string(GetRuntime().GetTime().time) + " s, heading " +
                               std::to_string(static_cast<int>(e.y)) + " deg");
}

engine::Sequence DemoSpinner::Announce(float seconds) {
    co_await engine::Seconds{seconds};
    GetRuntime().GetLog().Info("'" + Owner().Name() + "' has been spinning for " +
                               std::to_string(seconds) + " s");
}

}  // namespace app
