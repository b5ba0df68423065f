/*
 * Keeps the component registered with the audio system while it is enabled.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void AudioListener::Describe(TypeBuilder<AudioListener>&) {}

void AudioListener::OnCreated() { GetRuntime().Get<AudioSystem>(); }

void AudioListener::OnEnabled() { GetRuntime().Get<AudioSystem>().AddListener(this); }

void AudioListener::OnDisabled() {
    // Find may give null, and then there is no registration left to undo.
    if (AudioSystem* audio = GetRuntime().Find<AudioSystem>()) audio->RemoveListener(this);
}

void AudioListener::OnDestroyed() { OnDisabled(); }

}  // namespace engine
