/*
 * Holds the mixer and drives it once per frame: the frame-end hook places the registered sources,
 * then has the mixer advance by the elapsed time. Sources and listeners are kept as raw pointers,
 * so they must be removed before they are destroyed. Lookups by name go through here to add a
 * warning, and for groups a fallback, to the mixer's plain result.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/audio/SdlAudioOutput.h"
#include "engine/audio/SpatialGains.h"
#include "engine/audio/WavFileAudioOutput.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace engine {

AudioSystem::AudioSystem(Runtime& runtime) : runtime_(runtime) {
    mixer_.ExposeMasterParameters();
    mixer_.SetOutput(std::make_unique<NullAudioOutput>());
    // Unscaled time keeps the output rate independent of the game's time scale: a frame of 0.02 s
    // needs 960 sample frames at 48 kHz.
    hook_ = runtime_.AddFrameHook(FramePhase::FrameEnd,
                                  [this] { Advance(runtime_.GetTime().unscaledDeltaTime); });
}

AudioSystem::~AudioSystem() {
    // The hook captures `this`, so it has to go before the members it uses.
    runtime_.RemoveFrameHook(hook_);
    (void)mixer_.CloseOutput();  // the player closes (and reports) before this
}

void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> output) {
    if (!output) output = std::make_unique<NullAudioOutput>();
    mixer_.SetOutput(std::move(output));
}

Status AudioSystem::UseWavFile(const std::string& path) {
    auto output = std::make_unique<WavFileAudioOutput>();
    // Opened before it is handed over, so a failure leaves the previous output in place.
    Status status = output->Open(path);
    if (!status) {
        runtime_.GetLog().Error("audio: cannot record to '" + path + "': " + status.Error());
        return status;
    }
    mixer_.SetOutput(std::move(output));
    return status;
}

Status AudioSystem::UseSdlDevice(const std::string& deviceName) {
    auto output = std::make_unique<SdlAudioOutput>();
    // The output is given the mixer because a device with its own clock pulls from it. As with the
    // WAV file, the current output is replaced only on success.
    Status status = output->Open(mixer_, deviceName);
    if (!status) {
        runtime_.GetLog().Warning("audio: no sound device, sound is discarded: " + status.Error());
        return status;
    }
    mixer_.SetOutput(std::move(output));
    return status;
}

void AudioSystem::UseNullOutput() { mixer_.SetOutput(std::make_unique<NullAudioOutput>()); }

Status AudioSystem::CloseOutput() {
    Status status = mixer_.CloseOutput();
    if (!status) runtime_.GetLog().Error("audio: output did not close cleanly: " + status.Error());
    return status;
}

bool AudioSystem::SetFloat(const std::string& name, float value) {
    if (mixer_.SetFloat(name, value)) return true;
    // GetFloat uses the same key, so a name unknown to both is reported once.
    WarnOnce("param:" + name, "audio mixer: no exposed parameter '" + name + "'");
    return false;
}

bool AudioSystem::GetFloat(const std::string& name, float& value) const {
    if (mixer_.GetFloat(name, value)) return true;
    WarnOnce("param:" + name, "audio mixer: no exposed parameter '" + name + "'");
    return false;
}

int AudioSystem::GroupFor(const std::string& name) {
    if (name.empty()) return AudioMixer::kMasterGroup;
    const int group = mixer_.FindGroup(name);
    if (group >= 0) return group;
    WarnOnce("group:" + name, "audio mixer: no group '" + name + "', using the master group");
    return AudioMixer::kMasterGroup;
}

void AudioSystem::AddSource(AudioSource* source) {
    // A duplicate entry would be placed twice per advance.
    if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

void AudioSystem::RemoveSource(AudioSource* source) { std::erase(sources_, source); }

void AudioSystem::AddListener(AudioListener* listener) {
    // Removing first prevents duplicates and moves a listener that is added again to the back of
    // the list.
    RemoveListener(listener);
    if (listener) listeners_.push_back(listener);
}

void AudioSystem::RemoveListener(AudioListener* listener) { std::erase(listeners_, listener); }

void AudioSystem::Place(AudioSource& source) {
    // A source gets its id on first play; before that the mixer has nothing to place.
    if (!source.Id()) return;
    // The default of 1 on both sides stands when there is no listener or the blend is 0.
    StereoGains gains;
    const AudioListener* listener = Listener();
    if (listener && source.spatialBlend > 0.0f) {
        const Transform& head = listener->GetTransform();
        gains = ComputeSpatialGains({head.Position(), head.Rotation()},
                                    source.GetTransform().Position(), source.Spatial());
    }
    // With no voice sounding there is nothing to crackle, so the gains jump; otherwise they glide.
    mixer_.SetSourceGains(source.Id(), gains, mixer_.VoiceCount(source.Id()) == 0);
}

void AudioSystem::Advance(double seconds) {
    // Placement comes before rendering so that the coming block already moves towards the current
    // positions.
    for (AudioSource* source : sources_) Place(*source);
    mixer_.Advance(seconds);
}

void AudioSystem::WarnOnce(const std::string& key, const std::string& text) const {
    // The insertion succeeds only for a new key. The "param:" and "group:" prefixes keep equal
    // names of the two kinds apart.
    if (warned_.insert(key).second) runtime_.GetLog().Warning(text);
}

}  // namespace engine
