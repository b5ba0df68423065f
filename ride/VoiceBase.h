#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace ride {

// Shared by the guests' voices: the audio source of the same object and one-shot playback.
class VoiceBase : public engine::Component {
  public:
    void OnCreated() override;

    engine::Ref<engine::AudioSource> source;

  protected:
    // An empty slot plays nothing.
    void PlayOnce(const std::shared_ptr<const engine::AudioClip>& clip);
    void PlayOnce(const std::shared_ptr<const engine::AudioClip>& clip, engine::AudioSource* on);
    void FindSource();
};

}  // namespace ride
