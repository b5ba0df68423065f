/*
 * Spins the wings by adding a growing x angle to the angles captured on the first run.
 */
#include "ride/FanRotate.h"

#include <cmath>

namespace ride {

void FanRotate::Describe(engine::TypeBuilder<FanRotate>& t) {
    t.Field("speed", &FanRotate::speed);
    t.Field("startRot", &FanRotate::startRot);
    t.Field("wings", &FanRotate::wings);
    t.Field("addWingsRot", &FanRotate::addWingsRot);
    t.Method("ResetRotation", &FanRotate::ResetRotation);
}

void FanRotate::OnFirstRun() {
    if (wings) startRot = wings->LocalEulerAngles();
}

void FanRotate::OnUpdate() {
    addWingsRot.x += GetRuntime().GetTime().deltaTime * speed;
    // Keeps the angle small so that float precision lasts: 370 becomes 10, and -370 becomes -10.
    addWingsRot.x = std::fmod(addWingsRot.x, 360.0f);
    if (wings) wings->SetLocalEulerAngles(startRot + addWingsRot);
}

void FanRotate::ResetRotation() { addWingsRot = engine::Vec3(0.0f); }

}  // namespace ride
