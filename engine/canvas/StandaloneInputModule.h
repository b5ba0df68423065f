#pragma once

#include "engine/canvas/PointerInputModule.h"
#include "engine/core/Math.h"

namespace engine {

template <class T>
class TypeBuilder;

// The standard module: touches while there are any, else the mouse (primary button). It asks
// to process when the mouse moves or is pressed or a finger is down (or always when forced).
class StandaloneInputModule : public PointerInputModule {
  public:
    static void Describe(TypeBuilder<StandaloneInputModule>& t);

    bool forceModuleActive = false;

    void UpdateModule() override;
    bool ShouldActivateModule() const override;
    void Process() override;

  private:
    Vec2 mousePosition_{0.0f};
    Vec2 lastMousePosition_{0.0f};
};

}  // namespace engine
