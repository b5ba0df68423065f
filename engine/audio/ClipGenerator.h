#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

// Loudness and envelope of a generated sound. The envelope rises linearly from silence over
// the attack and falls linearly to silence over the release; when the two do not fit the
// length they are shortened in proportion.
struct ClipShape {
    float amplitude = 0.5f;
    double attackSeconds = 0.005;
    double releaseSeconds = 0.02;
    int sampleRateHz = 48000;
};

// Mono clips made in code, for authored effects and tests. Lengths are limited to
// kMaxSeconds; a non-positive or non-finite length gives an empty clip.
class ClipGenerator {
  public:
    static constexpr double kMaxSeconds = 600.0;

    static AudioClip Sine(std::string name, double frequencyHz, double seconds,
                          const ClipShape& shape = {});
    // White noise from a fixed generator: the same seed gives the same clip on every machine.
    static AudioClip Noise(std::string name, double seconds, std::uint32_t seed = 1,
                           const ClipShape& shape = {});
    // Sine whose frequency moves linearly from startHz to endHz over the clip.
    static AudioClip Chirp(std::string name, double startHz, double endHz, double seconds,
                           const ClipShape& shape = {});
    static AudioClip Silence(std::string name, double seconds, int sampleRateHz = 48000);
};

}  // namespace engine
