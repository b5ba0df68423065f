#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace ride {

// Turns the chandelier about its local y axis.
class LustraRotate : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<LustraRotate>& t);

    void OnFirstRun() override;
    void OnUpdate() override;
    void ResetRotation();

    float speed = 0.0f;  // degrees per second
    engine::Vec3 startRot{0.0f};
    engine::Vec3 addRot{0.0f};
    engine::Ref<engine::Transform> myTransform;
};

}  // namespace ride
