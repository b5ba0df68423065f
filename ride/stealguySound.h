#pragma once

#include <memory>

#include "engine/core/TypeBuilder.h"
#include "ride/VoiceBase.h"

namespace ride {

// The candy thief: a laugh, then eating the candy.
class stealguySound : public VoiceBase {
  public:
    static void Describe(engine::TypeBuilder<stealguySound>& t);

    void Laugh() { PlayOnce(laugh); }
    void Crunch() { PlayOnce(crunch); }
    void Eat() { PlayOnce(eat); }

    std::shared_ptr<const engine::AudioClip> laugh;
    std::shared_ptr<const engine::AudioClip> eat;
    std::shared_ptr<const engine::AudioClip> crunch;
};

}  // namespace ride
