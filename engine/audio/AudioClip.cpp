/*
 * Builds a clip from decoded samples and derives its length from the frame count and the rate.
 */
#include "engine/audio/AudioClip.h"

#include <utility>

namespace engine {

AudioClip::AudioClip(std::string name, int sampleRateHz, int channels, std::vector<float> samples)
    : name_(std::move(name)) {
    if (sampleRateHz <= 0 || channels < 1 || channels > kMaxChannels) {
        return;
    }
    sampleRateHz_ = sampleRateHz;
    channels_ = channels;
    samples_ = std::move(samples);
    // Five stereo samples become four, so a frame index below Frames() has both channels.
    samples_.resize(samples_.size() - samples_.size() % channels_);
}

double AudioClip::LengthSeconds() const {
    return sampleRateHz_ > 0 ? static_cast<double>(Frames()) / sampleRateHz_ : 0.0;
}

}  // namespace engine
