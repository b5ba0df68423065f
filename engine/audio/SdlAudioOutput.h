#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/AudioOutput.h"

namespace engine {

class AudioMixer;

// Plays the mix on an SDL2 audio device. SDL calls back on its own thread and the callback
// renders straight from the mixer, so the device, not Advance, sets the pace.
class SdlAudioOutput : public AudioOutput {
  public:
    SdlAudioOutput() = default;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;
    ~SdlAudioOutput() override;

    // Fails, without side effects, when SDL has no usable audio driver or device (a headless
    // machine). The mixer must outlive the open device; AudioMixer closes an output it owns
    // before it goes.
    Status Open(AudioMixer& mixer, const std::string& deviceName = {});
    bool PullsFromMixer() const override { return true; }
    void Write(const float*, std::size_t) override {}
    Status Close() override;

    bool IsOpen() const { return device_ != 0; }
    std::string DriverName() const;
    int DeviceRateHz() const { return deviceRateHz_; }

  private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    AudioMixer* mixer_ = nullptr;
    std::uint32_t device_ = 0;
    int deviceRateHz_ = 0;
};

}  // namespace engine
