#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace vr {

// Diagnostic: logs the connected joysticks and every raw button and axis in use, each frame.
class JoyStickTestAgain : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<JoyStickTestAgain>& t);
    void OnUpdate() override;
};

}  // namespace vr
