#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Look-ahead peak limiter for the master mix (interleaved stereo). The gain needed by each
// frame is known `lookAhead` before the frame leaves, and the gain curve eases down to it over
// that time, so no sample ever passes above the ceiling and no step is heard; afterwards the
// gain rises back towards unity, within 1 dB of it `releaseSeconds` after the last loud frame
// (plus the two look-ahead windows), however deep the reduction was. Below the ceiling the
// signal passes unchanged, only delayed by LatencyFrames().
class Limiter {
  public:
    // -1 dBFS with a hair of room for the rounding of the gain arithmetic.
    static constexpr float kCeiling = 0.8902f;
    static constexpr double kLookAheadSeconds = 0.005;
    static constexpr double kReleaseSeconds = 0.25;

    explicit Limiter(int rateHz = 48000, double lookAheadSeconds = kLookAheadSeconds,
                     double releaseSeconds = kReleaseSeconds, float ceiling = kCeiling);

    void Process(float* interleavedStereo, std::size_t frames);
    void Reset();

    std::size_t LatencyFrames() const { return window_ - 1; }
    // The gain applied to the last frame that left.
    float Gain() const { return gain_; }

  private:
    float Step(float peak);

    float ceiling_;
    std::size_t window_;   // look-ahead + 1 frames
    double releaseAlpha_;  // per-frame pull of the released gain towards 1

    std::vector<float> delay_;  // interleaved stereo, window_ - 1 frames
    std::size_t delayAt_ = 0;

    double released_ = 1.0;
    // Sliding minimum of the released gain over the window: a monotone queue in a ring.
    std::vector<float> minValue_;
    std::vector<std::size_t> minIndex_;
    std::size_t minHead_ = 0;
    std::size_t minCount_ = 0;
    std::size_t frameIndex_ = 0;

    // Moving average of the sliding minimum over the window.
    std::vector<float> box_;
    std::size_t boxAt_ = 0;
    double boxSum_ = 0.0;

    float gain_ = 1.0f;
};

}  // namespace engine
