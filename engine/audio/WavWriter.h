#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Status.h"

namespace engine {

// 16-bit PCM WAV encoding.
class WavWriter {
  public:
    static constexpr std::size_t kHeaderBytes = 44;
    // Largest data chunk whose sizes still fit the 32-bit RIFF fields.
    static constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

    static std::array<std::uint8_t, kHeaderBytes> Header(int sampleRateHz, int channels,
                                                         std::uint32_t dataBytes);
    // Clamps to [-1, 1]; the clamp is the only limiter anywhere in the audio path.
    static std::int16_t ToPcm16(float sample);
    static std::vector<std::uint8_t> Encode(const AudioClip& clip);
    // Writes to a temporary file beside `path` and renames it into place.
    static Status WriteFile(const AudioClip& clip, const std::string& path);
};

}  // namespace engine
