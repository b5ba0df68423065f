#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class WavError {
    None,
    FileUnreadable,
    FileTooLarge,
    NotRiff,        // no "RIFF" tag, or shorter than a RIFF header
    NotWave,        // RIFF of another form type
    Truncated,      // a chunk or the RIFF body claims more bytes than the file holds
    MissingFormat,  // no "fmt " chunk before "data"
    DuplicateFormat,
    BadFormat,    // "fmt " chunk too short or inconsistent
    Unsupported,  // not 16-bit PCM mono/stereo
    MissingData,
    PartialFrame,  // data size not a whole number of frames
};

const char* WavErrorName(WavError error);

struct WavReadResult {
    WavError error = WavError::None;
    std::string message;
    AudioClip clip;

    bool Ok() const { return error == WavError::None; }
};

// Reads RIFF/WAVE files holding 16-bit PCM, mono or stereo, at any rate. Every length in the
// file is checked against the bytes present before it is used; unknown chunks are skipped.
class WavReader {
  public:
    static constexpr std::size_t kMaxFileBytes = 256u * 1024u * 1024u;
    static constexpr std::uint32_t kMaxSampleRateHz = 768000;

    static WavReadResult Parse(std::span<const std::uint8_t> bytes, std::string clipName);
    // The clip is named after the file name without folder and extension.
    static WavReadResult ReadFile(const std::string& path);
};

}  // namespace engine
