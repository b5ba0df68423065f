#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

struct OggReadResult {
    std::string error;  // empty on success
    AudioClip clip;

    bool Ok() const { return error.empty(); }
};

// Decodes Ogg Vorbis files (libvorbisfile), mono or stereo, to float clips. Damaged pages are
// skipped the way the decoder skips them and a file cut short gives the audio before the cut;
// a stream that yields no audio, has more than two channels or decodes longer than kMaxSeconds
// is refused.
class OggVorbisReader {
  public:
    static constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;
    static constexpr double kMaxSeconds = 600.0;

    static bool LooksLikeOgg(std::span<const std::uint8_t> bytes);
    static OggReadResult Parse(std::span<const std::uint8_t> bytes, std::string clipName);
    // The clip is named after the file name without folder and extension.
    static OggReadResult ReadFile(const std::string& path);
};

}  // namespace engine
