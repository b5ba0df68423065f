/*
 * Turns the object towards its target at each update, then keeps only the pitch.
 */
#include "ride/LookAt.h"

namespace ride {

void LookAt::Describe(engine::TypeBuilder<LookAt>& t) {
    t.Field("target", &LookAt::target);
    t.Field("rotationAngle", &LookAt::rotationAngle);
}

void LookAt::OnUpdate() {
    if (!target) return;
    engine::Transform& own = GetTransform();
    own.LookAt(*target, engine::Vec3(0.0f, 0.0f, -1.0f));
    // Reads the pitch that LookAt has just set, so it must follow that call.
    rotationAngle = engine::Vec3(own.LocalEulerAngles().x, -17.0f, 0.0f);
    own.SetLocalEulerAngles(rotationAngle);
}

}  // namespace ride
