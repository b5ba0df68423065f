#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Status.h"

namespace engine {

class Runtime;
class AudioSource;
class AudioListener;

// The run's sound: one mixer and its output (discarding by default). At the end of every
// frame the enabled sources are placed around the listener and the mixer advances by that
// frame's real step, so slow motion slows only what the mixer's own pitch slows.
class AudioSystem {
  public:
    explicit AudioSystem(Runtime& runtime);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioMixer& Mixer() { return mixer_; }
    const AudioMixer& Mixer() const { return mixer_; }

    // Outputs. A failed open logs one line and keeps the current output.
    void SetOutput(std::unique_ptr<AudioOutput> output);
    Status UseWavFile(const std::string& path);
    Status UseSdlDevice(const std::string& deviceName = {});
    void UseNullOutput();
    // Finishes the output (a WAV file is complete after this).
    Status CloseOutput();

    // Exposed mixer parameters ("MasterPitch", "MasterVolume", ...). Unknown names warn once.
    bool SetFloat(const std::string& name, float value);
    bool GetFloat(const std::string& name, float& value) const;

    // Group by name; an empty name is the master group. Unknown names warn once and give the
    // master group.
    int GroupFor(const std::string& name);

    // Sources and listeners register themselves while enabled.
    void AddSource(AudioSource* source);
    void RemoveSource(AudioSource* source);
    void AddListener(AudioListener* listener);
    void RemoveListener(AudioListener* listener);
    AudioListener* Listener() const { return listeners_.empty() ? nullptr : listeners_.back(); }
    // Pushes where the source is heard from; at once when it is not sounding yet.
    void Place(AudioSource& source);

    // The frame hook's work.
    void Advance(double seconds);

  private:
    void WarnOnce(const std::string& key, const std::string& text) const;

    Runtime& runtime_;
    AudioMixer mixer_;
    int hook_ = 0;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    mutable std::unordered_set<std::string> warned_;
};

}  // namespace engine
