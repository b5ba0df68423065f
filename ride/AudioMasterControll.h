#pragma once

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"

namespace ride {

// Pushes the class-wide mix pitch into the mixer's "MasterPitch" every frame.
class AudioMasterControll : public engine::Component {
  public:
    struct ClassWide {
        float masterPitchValue = 1.0f;
    };
    static ClassWide& Shared(engine::Runtime& runtime) { return runtime.ClassState<ClassWide>(); }
    static void Describe(engine::TypeBuilder<AudioMasterControll>& t);

    void OnFirstRun() override;
    void OnUpdate() override;
};

}  // namespace ride
