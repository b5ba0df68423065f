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
    t.Method("Play", &AudioSource::Play);
    t.Method("Stop", &AudioSource::Stop);
}

AudioMixer* AudioSource::MixerOrNull() const {
    AudioSystem* audio = GetRuntime().FindService<AudioSystem>();
    return audio ? &audio->Mixer() : nullptr;
}

SourceId AudioSource::EnsureId() {
    if (!id_) id_ = GetRuntime().Service<AudioSystem>().Mixer().NewSourceId();
    return id_;
}

void AudioSource::Play() {
    if (!clip || !IsActiveAndEnabled()) return;
    AudioSystem& audio = GetRuntime().Service<AudioSystem>();
    EnsureId();
    if (main_) audio.Mixer().Stop(main_);
    VoiceSettings settings;
    settings.volume = volume;
    settings.group = audio.GroupFor(mixerGroup);
    settings.source = id_;
    settings.loop = loop;
    main_ = audio.Mixer().Play(clip, settings);
    mainVolume_ = volume;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot || !IsActiveAndEnabled()) return;
    AudioSystem& audio = GetRuntime().Service<AudioSystem>();
    EnsureId();
    audio.Mixer().PlayOneShot(std::move(oneShot), volume * volumeScale, audio.GroupFor(mixerGroup),
                              id_);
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
void AudioSource::OnCreated() { GetRuntime().Service<AudioSystem>(); }

void AudioSource::OnEnabled() {
    if (playOnStart && clip) Play();
}

void AudioSource::OnLateUpdate() {
    if (!main_ || volume == mainVolume_) return;
    if (AudioMixer* mixer = MixerOrNull(); mixer && !mixer->SetVoiceVolume(main_, volume))
        main_ = {};
    mainVolume_ = volume;
}

void AudioSource::OnDisabled() { Stop(); }

void AudioSource::OnDestroyed() { Stop(); }

}  // namespace engine
