#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SpatialGains.h"
#include "engine/core/Component.h"

namespace engine {

template <class T>
class TypeBuilder;

// Plays sounds for its object through the run's mixer. The main clip (Play) is one voice at a
// time; one-shots are mixed over it and over each other. A one-shot keeps the volume and pitch
// it started with; the main clip follows changes of `volume` and `pitch` (pushed after the
// frame's clips). With a spatial blend above 0 every voice of the source is heard from the
// listener's place: panned by direction, attenuated by distance, following the object as it
// moves. Sounds stop when the source is disabled, its object deactivated or destroyed.
class AudioSource : public Component {
  public:
    static void Describe(TypeBuilder<AudioSource>& t);

    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnStart = false;
    std::string mixerGroup;     // group name; empty for the master group
    float pitch = 1.0f;         // playback rate of this source's voices, times the mixer's pitch
    float spatialBlend = 0.0f;  // 0 centred (the rig's own sounds) .. 1 placed around the rider
    float minDistance = 1.0f;   // metres: full level inside
    float maxDistance = 50.0f;  // metres: no further attenuation beyond
    float rolloff = 1.0f;       // inverse distance exponent: 1 = -6 dB per doubling

    // Starts `clip` from the beginning, replacing the main voice. Without a clip nothing plays.
    void Play();
    // Mixes `oneShot` in at volume x volumeScale without touching what already plays.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
    // Stops the main clip and every one-shot of this source.
    void Stop();
    // True while the main clip or any one-shot still sounds.
    bool IsPlaying() const;
    SourceId Id() const { return id_; }
    SpatialSettings Spatial() const { return {spatialBlend, minDistance, maxDistance, rolloff}; }

    void OnCreated() override;
    void OnEnabled() override;
    void OnLateUpdate() override;
    void OnDisabled() override;
    void OnDestroyed() override;

  private:
    SourceId EnsureId();
    AudioMixer* MixerOrNull() const;

    SourceId id_;
    VoiceId main_;
    float mainVolume_ = 1.0f;
    float mainPitch_ = 1.0f;
};

}  // namespace engine
