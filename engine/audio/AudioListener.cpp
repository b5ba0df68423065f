#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void AudioListener::Describe(TypeBuilder<AudioListener>&) {}

void AudioListener::OnCreated() { GetRuntime().Service<AudioSystem>(); }

void AudioListener::OnEnabled() { GetRuntime().Service<AudioSystem>().AddListener(this); }

void AudioListener::OnDisabled() {
    if (AudioSystem* audio = GetRuntime().FindService<AudioSystem>()) audio->RemoveListener(this);
}

void AudioListener::OnDestroyed() { OnDisabled(); }

}  // namespace engine
