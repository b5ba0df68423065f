#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace ride {

// Keeps pitching towards a target; yaw fixed at -17 degrees, no roll.
class LookAt : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<LookAt>& t);

    void OnUpdate() override;

    engine::Ref<engine::Transform> target;
    engine::Vec3 rotationAngle{0.0f};
};

}  // namespace ride
