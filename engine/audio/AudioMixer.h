#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/Limiter.h"

namespace engine {

// One playing sound. Zero is never issued, so an empty id refers to nothing.
struct VoiceId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const VoiceId&) const = default;
};

// The owner of a set of voices (an audio source), so that it can stop all of its sounds.
struct SourceId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const SourceId&) const = default;
};

enum class MixerGroupProperty {
    Volume,  // linear gain
    Pitch,   // playback rate: 1 normal, 0.5 half speed and an octave down
};

struct VoiceSettings {
    float volume = 1.0f;
    int group = 0;
    SourceId source;
    bool loop = false;
    float pitch = 1.0f;  // the voice's own playback rate, times its groups' pitch
};

// Per-channel gains of a source, from where it sits around the listener.
struct StereoGains {
    float left = 1.0f;
    float right = 1.0f;
    bool operator==(const StereoGains&) const = default;
};

// Software mixer: 48 kHz stereo floats. Voices sum plainly (sample x gain x the stereo gains
// of their source), then a look-ahead limiter keeps the master mix at or below -1 dBFS.
// Groups form a tree under the master group; a voice's gain and playback rate are the products
// of its group chain's volume and pitch, so the master pitch slows every voice.
//
// Everything but Render is called from the game thread; Render may run on a device thread.
// One lock guards the mixer state between the two.
class AudioMixer {
  public:
    static constexpr int kOutputRateHz = 48000;
    static constexpr int kOutputChannels = 2;
    static constexpr int kMasterGroup = 0;
    // Beyond this the oldest voice is stopped to make room (held voices at pitch 0 never end).
    static constexpr std::size_t kMaxVoices = 128;
    static constexpr const char* kMasterPitch = "MasterPitch";
    static constexpr const char* kMasterVolume = "MasterVolume";

    AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;
    // Closes the output first, so a device thread stops pulling before the state goes.
    ~AudioMixer();

    // Group tree. The master group is named "Master". AddGroup returns -1 for an unknown
    // parent or a name already taken.
    int AddGroup(const std::string& name, int parent = kMasterGroup);
    int FindGroup(const std::string& name) const;
    bool SetGroupProperty(int group, MixerGroupProperty property, float value);
    // NaN for an unknown group.
    float GroupProperty(int group, MixerGroupProperty property) const;

    // Exposed parameters: a name bound to one property of one group, set to its default when
    // declared. False for an unknown group or a name already declared.
    bool ExposeParameter(const std::string& name, int group, MixerGroupProperty property,
                         float defaultValue);
    // "MasterPitch" and "MasterVolume" on the master group, both defaulting to 1.
    void ExposeMasterParameters();
    // False when no parameter of that name was declared. Values are stored as given; a
    // negative or non-finite pitch plays as 0 and a negative or non-finite volume as silence.
    bool SetFloat(const std::string& name, float value);
    bool GetFloat(const std::string& name, float& value) const;

    SourceId NewSourceId();
    // A new voice on each call; overlapping one-shots all sound. An empty or invalid clip
    // plays nothing and gives an empty id.
    VoiceId PlayOneShot(std::shared_ptr<const AudioClip> clip, float volume = 1.0f,
                        int group = kMasterGroup, SourceId source = {});
    VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings);
    void Stop(VoiceId voice);
    // Changes a playing voice's own volume or pitch; false when the voice has ended.
    bool SetVoiceVolume(VoiceId voice, float volume);
    bool SetVoicePitch(VoiceId voice, float pitch);
    // Left and right gains for every voice of a source (placement around the listener). A
    // change glides over the next rendered block so that moving sources do not crackle;
    // `immediate` sets them at once (a source that is not sounding yet).
    void SetSourceGains(SourceId source, StereoGains gains, bool immediate = false);
    StereoGains SourceGains(SourceId source) const;
    void ForgetSource(SourceId source);
    // Stops every voice started for that source.
    void Stop(SourceId source);
    void StopAll();
    bool IsPlaying(VoiceId voice) const;
    std::size_t VoiceCount() const;
    std::size_t VoiceCount(SourceId source) const;

    // Mixes the next `frames` frames into `interleavedStereo` (overwritten).
    void Render(float* interleavedStereo, std::size_t frames);
    // The master limiter is on by default; without it the plain sum comes out, undelayed.
    void SetLimiterEnabled(bool on);
    bool LimiterEnabled() const;
    // Gain the limiter applied to the last rendered frame (1 when it is idle or off).
    float LimiterGain() const;
    std::size_t LatencyFrames() const;

    // The output Advance feeds; the mixer owns it. Replacing it destroys the old one.
    void SetOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput* Output() const { return output_.get(); }
    // Closes and detaches the output.
    Status CloseOutput();
    // Headless clock: renders the frames that `seconds` of game time cover and hands them to
    // the output. Fractions of a frame carry over to the next call. Does nothing to the sound
    // when the output pulls from the mixer by itself. One call covers at most 10 seconds.
    void Advance(double seconds);
    std::uint64_t FramesAdvanced() const { return framesAdvanced_; }

  private:
    struct Group {
        std::string name;
        int parent = -1;
        float volume = 1.0f;
        float pitch = 1.0f;
        float effectiveGain = 1.0f;
        double effectiveRate = 1.0;
    };
    struct Parameter {
        std::string name;
        int group = 0;
        MixerGroupProperty property = MixerGroupProperty::Volume;
    };
    struct Voice {
        VoiceId id;
        SourceId source;
        std::shared_ptr<const AudioClip> clip;
        float volume = 1.0f;
        int group = 0;
        bool loop = false;
        bool done = false;
        float pitch = 1.0f;
        double position = 0.0;  // in clip frames
    };
    struct SourceState {
        SourceId id;
        StereoGains from;  // at the start of the next block
        StereoGains to;    // at its end
    };

    const Parameter* FindParameter(const std::string& name) const;
    void RenderLocked(float* out, std::size_t frames);
    void RenderVoice(Voice& voice, StereoGains from, StereoGains to, double step, float* out,
                     std::size_t frames);
    const SourceState* FindSource(SourceId id) const;

    mutable std::mutex mutex_;
    std::vector<Group> groups_;
    std::vector<Parameter> parameters_;
    std::vector<Voice> voices_;
    std::vector<SourceState> sources_;
    Limiter limiter_;
    bool limiterOn_ = true;
    std::uint64_t nextVoice_ = 1;
    std::uint64_t nextSource_ = 1;

    // Game-thread only.
    std::unique_ptr<AudioOutput> output_;
    double secondsAdvanced_ = 0.0;
    std::uint64_t framesAdvanced_ = 0;
    std::vector<float> scratch_;
};

}  // namespace engine
