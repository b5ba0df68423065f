#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
}
namespace baked {
class GameDisplayScript;
}

namespace vr {

// The intro that shows how to put the phone into the viewer: a tap races through the rest of
// it behind the calibration picture; afterwards the next scene in the build is loaded.
class ZelkorPhoneStart : public engine::Component {
  public:
    static constexpr float kIntroSeconds = 7.0f;
    static constexpr float kAfterIntroSeconds = 3.0f;
    static constexpr float kFastForwardScale = 100.0f;

    static void Describe(engine::TypeBuilder<ZelkorPhoneStart>& t);

    engine::Ref<baked::GameDisplayScript> gds;

    void ReturnToNormalSpeed();
    void ChangeScene();

    void OnFirstRun() override;
    void OnUpdate() override;
    void OnGui() override;
};

}  // namespace vr
