/*
 * Plays the mixer through an SDL device whose callback renders each block on demand. Open
 * initialises SDL's audio subsystem and Close releases it, with a nonzero device_ marking the time
 * between. The callback thread reads mixer_, so it is set before the device opens and cleared only
 * after the device has closed.
 */
#include "engine/audio/SdlAudioOutput.h"

#include <SDL.h>

#include <cstring>

#include "engine/audio/AudioMixer.h"

namespace engine {

SdlAudioOutput::~SdlAudioOutput() { (void)Close(); }

Status SdlAudioOutput::Open(AudioMixer& mixer, const std::string& deviceName) {
    if (device_ != 0) {
        return Status::Failure("audio device already open");
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return Status::Failure(std::string("no audio driver: ") + SDL_GetError());
    }
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kOutputRateHz;
    // Native-endian floats, which is what Callback's cast of the byte stream relies on.
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kOutputChannels;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    // No changes allowed: SDL converts to whatever the hardware wants, so the callback always
    // sees the mixer's own format.
    SDL_AudioSpec have{};
    mixer_ = &mixer;
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 0, &want, &have, 0);
    if (device == 0) {
        // Copied before the subsystem is shut down, as later SDL calls may change the error text.
        const std::string error = SDL_GetError();
        mixer_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Status::Failure("cannot open audio device: " + error);
    }
    device_ = device;
    deviceRateHz_ = have.freq;
    // SDL opens devices paused; callbacks start from here.
    SDL_PauseAudioDevice(device_, 0);
    return Status::Success();
}

Status SdlAudioOutput::Close() {
    // Makes a repeated Close harmless, including the destructor's, and keeps each subsystem
    // shutdown paired with one successful start.
    if (device_ == 0) {
        return Status::Success();
    }
    // Waits for a running callback to return.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    mixer_ = nullptr;
    deviceRateHz_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Status::Success();
}

std::string SdlAudioOutput::DriverName() const {
    const char* name = device_ != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    const std::size_t frameBytes = sizeof(float) * AudioMixer::kOutputChannels;
    const std::size_t frames = static_cast<std::size_t>(bytes) / frameBytes;
    output->mixer_->Render(reinterpret_cast<float*>(stream), frames);
    const std::size_t rest = static_cast<std::size_t>(bytes) - frames * frameBytes;
    // SDL2 expects the callback to fill the whole buffer, so a tail shorter than one frame is
    // zeroed.
    if (rest > 0) {
        std::memset(stream + frames * frameBytes, 0, rest);
    }
}

}  // namespace engine
