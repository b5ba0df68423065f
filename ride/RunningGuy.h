#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "ride/VoiceBase.h"

namespace ride {

// The running guy: his scream and the door his clip slams.
class RunningGuy : public VoiceBase {
  public:
    static void Describe(engine::TypeBuilder<RunningGuy>& t);

    void OnCreated() override;
    void Scream() { PlayOnce(scream); }
    void DoorClose();
    void OpenDoor();

    std::shared_ptr<const engine::AudioClip> scream;
    engine::Ref<engine::SceneObject> door;
    engine::Vec3 posDoor{0.0f};
    engine::Quat rotDoor = engine::Math::Identity();
};

}  // namespace ride
