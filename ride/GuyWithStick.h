#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "ride/VoiceBase.h"

namespace ride {

// The guy with the stick: his voice and the knock on the hive.
class GuyWithStick : public VoiceBase {
  public:
    static void Describe(engine::TypeBuilder<GuyWithStick>& t);

    void Scream() { PlayOnce(scream); }
    void Fall() { PlayOnce(fall); }
    void Hmm();
    void HiveCollide();

    engine::Ref<engine::SceneObject> hive;
    std::vector<std::shared_ptr<const engine::AudioClip>> idle;
    std::shared_ptr<const engine::AudioClip> scream;
    std::shared_ptr<const engine::AudioClip> fall;
};

}  // namespace ride
