/*
 * Answers a named play request by sending one clip to an audio source as a one-shot. PlayCue
 * filters on the name first, then looks for the source on the referenced object or its own, and
 * warns when that source is absent or inactive.
 */
#include "engine/audio/AudioCue.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void AudioCue::Describe(TypeBuilder<AudioCue>& t) {
    t.Field("cue", &AudioCue::cue);
    t.Field("clip", &AudioCue::clip);
    t.Field("source", &AudioCue::source);
    t.Field("volume", &AudioCue::volume);
    t.Method("PlayCue", &AudioCue::PlayCue);
}

void AudioCue::PlayCue(std::string name) {
    // These cases return without a warning, unlike the problems with the source below.
    if (name != cue || !clip || !IsActiveAndEnabled()) return;
    SceneObject* at = source ? source.Get() : &Owner();
    AudioSource* audio = at->GetComponent<AudioSource>();
    if (!audio) {
        GetRuntime().GetLog().Warning("sound cue '" + cue + "': no audio source on '" + at->Name() +
                                      "'");
        return;
    }
    // An inactive source would drop the sound without a word: say so, it is a scene fault.
    if (!audio->IsActiveAndEnabled()) {
        GetRuntime().GetLog().Warning("sound cue '" + cue + "': the audio source on '" +
                                      at->Name() + "' is inactive");
        return;
    }
    audio->PlayOneShot(clip, volume);
}

}  // namespace engine
