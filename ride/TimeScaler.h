#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Camera.h"

namespace ride {

// Three values clips animate (game speed, mix pitch, field of view), pushed every frame.
class TimeScaler : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<TimeScaler>& t);

    void OnFirstRun() override;
    void OnUpdate() override;

    float _myTimeScaleF = 1.0f;
    float pitchValue = 1.0f;
    engine::Ref<engine::Camera> camera1;
    engine::Ref<engine::Camera> camera2;
    float fov1 = 115.0f;  // degrees
};

}  // namespace ride
