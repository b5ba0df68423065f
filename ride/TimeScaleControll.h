#pragma once

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"

namespace ride {

// Pushes the class-wide game speed into the engine's time scale every frame.
class TimeScaleControll : public engine::Component {
  public:
    struct ClassWide {
        float _timeScale = 1.0f;
    };
    static ClassWide& Shared(engine::Runtime& runtime) { return runtime.ClassState<ClassWide>(); }
    static void Describe(engine::TypeBuilder<TimeScaleControll>& t);

    void OnCreated() override;
    void OnUpdate() override;
};

}  // namespace ride
