#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "vr/ParametersField.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace vr {

// The controls a scene wants the joystick setup screen to capture, in order.
class JoystickSetupParameters : public engine::Component {
  public:
    using CheckDirection = vr::CheckDirection;

    static void Describe(engine::TypeBuilder<JoystickSetupParameters>& t);

    std::vector<ParametersField> controlsToSetup;
};

}  // namespace vr
