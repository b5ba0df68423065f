/*
 * Plays a component's sounds as voices of the shared mixer, tied together by one source id. The id
 * is taken on the first play and then reused, so stopping, counting and stereo gains cover the
 * main voice and the one-shots alike. The main voice is also remembered on its own, which lets
 * OnLateUpdate push volume and pitch changes to it alone. Enabling registers the source with
 * AudioSystem for placement at each advance; disabling stops its voices and unregisters it.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnStart", &AudioSource::playOnStart);
    t.Field("mixerGroup", &AudioSource::mixerGroup);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("spatialBlend", &AudioSource::spatialBlend);
    t.Field("minDistance", &AudioSource::minDistance);
    t.Field("maxDistance", &AudioSource::maxDistance);
    t.Field("rolloff", &AudioSource::rolloff);
    t.Method("Play", &AudioSource::Play);
    t.Method("Stop", &AudioSource::Stop);
}

// Null when there is no audio system; callers then treat the source as silent.
AudioMixer* AudioSource::MixerOrNull() const {
    AudioSystem* audio = GetRuntime().Find<AudioSystem>();
    return audio ? &audio->Mixer() : nullptr;
}

SourceId AudioSource::EnsureId() {
    if (!id_) id_ = GetRuntime().Get<AudioSystem>().Mixer().NewSourceId();
    return id_;
}

void AudioSource::Play() {
    if (!clip || !IsActiveAndEnabled()) return;
    AudioSystem& audio = GetRuntime().Get<AudioSystem>();
    EnsureId();
    // Stops by voice id, not source id, so one-shots play on.
    if (main_) audio.Mixer().Stop(main_);
    // Must precede the new voice: while the source has no voices, Place sets the gains at once
    // instead of gliding from an old position.
    audio.Place(*this);
    VoiceSettings settings;
    settings.volume = volume;
    settings.group = audio.GroupFor(mixerGroup);
    settings.source = id_;
    settings.loop = loop;
    settings.pitch = pitch;
    main_ = audio.Mixer().Play(clip, settings);
    mainVolume_ = volume;
    mainPitch_ = pitch;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot || !IsActiveAndEnabled()) return;
    AudioSystem& audio = GetRuntime().Get<AudioSystem>();
    EnsureId();
    audio.Place(*this);
    VoiceSettings settings;
    // A volume of 0.5 with a scale of 0.5 starts at 0.25. The voice id is not kept, so later field
    // changes cannot reach it.
    settings.volume = volume * volumeScale;
    settings.group = audio.GroupFor(mixerGroup);
    settings.source = id_;
    settings.pitch = pitch;
    audio.Mixer().Play(std::move(oneShot), settings);
}

void AudioSource::Stop() {
    if (AudioMixer* mixer = MixerOrNull(); mixer && id_) mixer->Stop(id_);
    main_ = {};
}

bool AudioSource::IsPlaying() const {
    AudioMixer* mixer = MixerOrNull();
    return mixer && id_ && mixer->VoiceCount(id_) > 0;
}

// The service (and its frame hook) comes into being with the first source, not in the middle
// of another hook's work.
void AudioSource::OnCreated() { GetRuntime().Get<AudioSystem>(); }

void AudioSource::OnEnabled() {
    GetRuntime().Get<AudioSystem>().AddSource(this);
    if (playOnStart && clip) Play();
}

void AudioSource::OnLateUpdate() {
    if (!main_) return;
    AudioMixer* mixer = MixerOrNull();
    if (!mixer) return;
    // False means the voice has ended; clearing the id skips this work until the next Play.
    if (volume != mainVolume_ && !mixer->SetVoiceVolume(main_, volume)) main_ = {};
    if (main_ && pitch != mainPitch_ && !mixer->SetVoicePitch(main_, pitch)) main_ = {};
    mainVolume_ = volume;
    mainPitch_ = pitch;
}

void AudioSource::OnDisabled() {
    Stop();
    if (AudioSystem* audio = GetRuntime().Find<AudioSystem>()) audio->RemoveSource(this);
}

void AudioSource::OnDestroyed() {
    // Voices stop before the mixer forgets the gains they use.
    OnDisabled();
    if (AudioMixer* mixer = MixerOrNull(); mixer && id_) mixer->ForgetSource(id_);
}

}  // namespace engine
