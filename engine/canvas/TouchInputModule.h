#pragma once

#include "engine/canvas/PointerInputModule.h"

namespace engine {

template <class T>
class TypeBuilder;

// Touches only; each finger is its own pointer, forgotten when it lifts. It asks to process
// while a finger is down (or always when forced).
class TouchInputModule : public PointerInputModule {
  public:
    static void Describe(TypeBuilder<TouchInputModule>& t);

    bool forceModuleActive = false;

    bool ShouldActivateModule() const override;
    void Process() override;
};

}  // namespace engine
