#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace ride {

// Turns the fan's wings about their local x axis.
class FanRotate : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<FanRotate>& t);

    void OnFirstRun() override;
    void OnUpdate() override;
    void ResetRotation();

    float speed = 0.0f;  // degrees per second
    engine::Vec3 startRot{0.0f};
    engine::Ref<engine::Transform> wings;
    engine::Vec3 addWingsRot{0.0f};
};

}  // namespace ride
