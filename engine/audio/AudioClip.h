#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Decoded sound: float samples in [-1, 1], interleaved when stereo.
class AudioClip {
  public:
    static constexpr int kMaxChannels = 2;

    AudioClip() = default;
    // A rate <= 0 or a channel count other than 1 or 2 gives an empty, invalid clip; an
    // incomplete trailing frame is dropped.
    AudioClip(std::string name, int sampleRateHz, int channels, std::vector<float> samples);

    const std::string& Name() const { return name_; }
    int SampleRateHz() const { return sampleRateHz_; }
    int Channels() const { return channels_; }
    std::size_t Frames() const { return channels_ > 0 ? samples_.size() / channels_ : 0; }
    double LengthSeconds() const;
    bool Valid() const { return channels_ > 0 && sampleRateHz_ > 0; }

    const std::vector<float>& Samples() const { return samples_; }
    // Unchecked: frame < Frames(), channel < Channels().
    float Sample(std::size_t frame, int channel) const {
        return samples_[frame * channels_ + channel];
    }

  private:
    std::string name_;
    int sampleRateHz_ = 0;
    int channels_ = 0;
    std::vector<float> samples_;
};

}  // namespace engine
