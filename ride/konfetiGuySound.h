#pragma once

#include <memory>

#include "engine/core/TypeBuilder.h"
#include "ride/VoiceBase.h"

namespace ride {

// A guest's scream, cued by its clips.
class konfetiGuySound : public VoiceBase {
  public:
    static void Describe(engine::TypeBuilder<konfetiGuySound>& t);

    void Scream();

    std::shared_ptr<const engine::AudioClip> scream;
};

}  // namespace ride
