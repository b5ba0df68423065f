#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

Limiter::Limiter(int rateHz, double lookAheadSeconds, double releaseSeconds, float ceiling)
    : ceiling_(ceiling > 0.0f ? ceiling : kCeiling) {
    const double rate = rateHz > 0 ? rateHz : 48000;
    window_ = static_cast<std::size_t>(std::max(0.0, std::round(lookAheadSeconds * rate))) + 1;
    // A one-pole pull towards 1 in the linear domain: the distance to unity shrinks by e every
    // tau, so from any depth it is below 1 - 10^(-1/20) (1 dB) after ln(1 / 0.1087) tau.
    const double within1Db = 1.0 - std::pow(10.0, -1.0 / 20.0);
    const double tau = std::max(releaseSeconds, 1e-4) / std::log(1.0 / within1Db);
    releaseAlpha_ = 1.0 - std::exp(-1.0 / (tau * rate));
    Reset();
}

void Limiter::Reset() {
    delay_.assign((window_ - 1) * 2, 0.0f);
    delayAt_ = 0;
    released_ = 1.0;
    minValue_.assign(window_ + 1, 1.0f);
    minIndex_.assign(window_ + 1, 0);
    minHead_ = 0;
    minCount_ = 0;
    frameIndex_ = 0;
    box_.assign(window_, 1.0f);
    boxAt_ = 0;
    boxSum_ = static_cast<double>(window_);
    gain_ = 1.0f;
}

float Limiter::Step(float peak) {
    const float needed = peak > ceiling_ ? ceiling_ / peak : 1.0f;
    released_ = std::min<double>(needed, released_ + (1.0 - released_) * releaseAlpha_);
    const auto r = static_cast<float>(released_);

    // Sliding minimum over the last window_ frames.
    const std::size_t cap = minValue_.size();
    while (minCount_ > 0 && minValue_[(minHead_ + minCount_ - 1) % cap] >= r) --minCount_;
    minValue_[(minHead_ + minCount_) % cap] = r;
    minIndex_[(minHead_ + minCount_) % cap] = frameIndex_;
    ++minCount_;
    while (frameIndex_ - minIndex_[minHead_] >= window_) {
        minHead_ = (minHead_ + 1) % cap;
        --minCount_;
    }
    const float windowMin = minValue_[minHead_];
    ++frameIndex_;

    // Every minimum averaged here covers the frame leaving now, so the mean never exceeds the
    // gain that frame needs.
    boxSum_ += static_cast<double>(windowMin) - box_[boxAt_];
    box_[boxAt_] = windowMin;
    if (++boxAt_ == window_) {
        boxAt_ = 0;
        boxSum_ = 0.0;  // re-summed once a window so rounding cannot creep
        for (float v : box_) boxSum_ += v;
    }
    return std::min(1.0f, static_cast<float>(boxSum_ / static_cast<double>(window_)));
}

void Limiter::Process(float* io, std::size_t frames) {
    const std::size_t delayFrames = window_ - 1;
    for (std::size_t f = 0; f < frames; ++f) {
        float& left = io[2 * f];
        float& right = io[2 * f + 1];
        // A non-finite sample would poison the gain curve for good: it leaves as silence.
        const float inL = std::isfinite(left) ? left : 0.0f;
        const float inR = std::isfinite(right) ? right : 0.0f;
        gain_ = Step(std::max(std::fabs(inL), std::fabs(inR)));
        float outL = inL, outR = inR;
        if (delayFrames > 0) {
            outL = delay_[2 * delayAt_];
            outR = delay_[2 * delayAt_ + 1];
            delay_[2 * delayAt_] = inL;
            delay_[2 * delayAt_ + 1] = inR;
            if (++delayAt_ == delayFrames) delayAt_ = 0;
        }
        left = outL * gain_;
        right = outR * gain_;
    }
}

}  // namespace engine
