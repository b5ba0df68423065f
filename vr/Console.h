#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace vr {

// Keeps itself alive across scenes and reports the stored lens distance once.
class Console : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<Console>& t);
    void OnFirstRun() override;
};

}  // namespace vr
