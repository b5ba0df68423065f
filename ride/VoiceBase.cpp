/*
 * Finds the audio source on its own object at creation and plays one-shots through it.
 */
#include "ride/VoiceBase.h"

#include "engine/core/SceneObject.h"

namespace ride {

void VoiceBase::OnCreated() { FindSource(); }

void VoiceBase::FindSource() {
    source = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
}

void VoiceBase::PlayOnce(const std::shared_ptr<const engine::AudioClip>& clip) {
    PlayOnce(clip, source.Get());
}

// Both overloads end here, so this one test covers a missing clip and a missing source.
void VoiceBase::PlayOnce(const std::shared_ptr<const engine::AudioClip>& clip,
                         engine::AudioSource* on) {
    if (clip && on) on->PlayOneShot(clip);
}

}  // namespace ride
