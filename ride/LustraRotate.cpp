/*
 * Spins its own transform by adding a growing y angle to the angles captured on the first run.
 */
#include "ride/LustraRotate.h"

#include <cmath>

namespace ride {

void LustraRotate::Describe(engine::TypeBuilder<LustraRotate>& t) {
    t.Field("speed", &LustraRotate::speed);
    t.Field("startRot", &LustraRotate::startRot);
    t.Field("addRot", &LustraRotate::addRot);
    t.Field("myTransform", &LustraRotate::myTransform);
    t.Method("ResetRotation", &LustraRotate::ResetRotation);
}

void LustraRotate::OnFirstRun() {
    myTransform = engine::Ref<engine::Transform>(&GetTransform());
    startRot = myTransform->LocalEulerAngles();
}

void LustraRotate::OnUpdate() {
    addRot.y += GetRuntime().GetTime().deltaTime * speed;
    // Wraps full turns away: 361 becomes 1.
    addRot.y = std::fmod(addRot.y, 360.0f);
    if (myTransform) myTransform->SetLocalEulerAngles(startRot + addRot);
}

// Clears only the added turn; the next update starts again from startRot.
void LustraRotate::ResetRotation() { addRot = engine::Vec3(0.0f); }

}  // namespace ride
