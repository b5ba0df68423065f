/*
 * Synthesises mono clips one sample at a time. Sine, Noise and Chirp each supply only a wave
 * function; Shaped turns the length into a frame count, fits the envelope into it and calls that
 * function once per frame in ascending order. Noise depends on that order, since its generator
 * carries state from one sample to the next. Silence shares only the frame count.
 */
#include "engine/audio/ClipGenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Rounds to the nearest frame, so a positive length under half a frame also gives 0: 0.00001 s at
// 48000 Hz is 0.48 frames.
std::size_t FrameCount(double seconds, int sampleRateHz) {
    if (!std::isfinite(seconds) || seconds <= 0.0 || sampleRateHz <= 0) {
        return 0;
    }
    seconds = std::min(seconds, ClipGenerator::kMaxSeconds);
    return static_cast<std::size_t>(std::llround(seconds * sampleRateHz));
}

float SafeAmplitude(float amplitude) { return std::isfinite(amplitude) ? amplitude : 0.0f; }

// Fills `frames` samples with wave(t) shaped by the envelope.
AudioClip Shaped(std::string name, double seconds, const ClipShape& shape,
                 const std::function<double(std::size_t frame, double t)>& wave) {
    const int rate = shape.sampleRateHz;
    const std::size_t frames = FrameCount(seconds, rate);
    // Must come before the first division by rate.
    if (rate <= 0) {
        return AudioClip(std::move(name), rate, 1, {});
    }
    double attack = std::isfinite(shape.attackSeconds) ? std::max(shape.attackSeconds, 0.0) : 0.0;
    double release =
        std::isfinite(shape.releaseSeconds) ? std::max(shape.releaseSeconds, 0.0) : 0.0;
    // Taken from the rounded frame count, not from seconds, so the release ends where the samples
    // do.
    const double length = static_cast<double>(frames) / rate;
    if (attack + release > length && attack + release > 0.0) {
        // With attack 0.005 and release 0.02 in a 0.01 s clip the scale is 0.4, giving 0.002 and
        // 0.008.
        const double scale = length / (attack + release);
        attack *= scale;
        release *= scale;
    }
    const double amplitude = SafeAmplitude(shape.amplitude);
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        double gain = 1.0;
        if (attack > 0.0 && t < attack) {
            gain = t / attack;
        }
        const double remaining = length - t;
        if (release > 0.0 && remaining < release) {
            gain = std::min(gain, remaining / release);
        }
        samples[i] = static_cast<float>(amplitude * gain * wave(i, t));
    }
    return AudioClip(std::move(name), rate, 1, std::move(samples));
}

}  // namespace

AudioClip ClipGenerator::Sine(std::string name, double frequencyHz, double seconds,
                              const ClipShape& shape) {
    // A frequency that is not finite becomes 0, which gives silence instead of NaN samples.
    const double f = std::isfinite(frequencyHz) ? frequencyHz : 0.0;
    return Shaped(std::move(name), seconds, shape,
                  [f](std::size_t, double t) { return std::sin(2.0 * std::numbers::pi * f * t); });
}

AudioClip ClipGenerator::Noise(std::string name, double seconds, std::uint32_t seed,
                               const ClipShape& shape) {
    // xorshift32 must not start at zero.
    std::uint32_t state = seed != 0 ? seed : 0x9E3779B9u;
    return Shaped(std::move(name), seconds, shape, [&state](std::size_t, double) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // A nonzero state never reaches zero, so 1 to 4294967295 maps to just above -1 up to
        // exactly 1.
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    });
}

AudioClip ClipGenerator::Chirp(std::string name, double startHz, double endHz, double seconds,
                               const ClipShape& shape) {
    const double f0 = std::isfinite(startHz) ? startHz : 0.0;
    const double f1 = std::isfinite(endHz) ? endHz : 0.0;
    // Limited as in FrameCount, so a clip cut to kMaxSeconds still ends at endHz. The 1.0 only
    // avoids dividing by zero; such a clip has no frames.
    const double length =
        std::isfinite(seconds) && seconds > 0.0 ? std::min(seconds, kMaxSeconds) : 1.0;
    const double sweep = (f1 - f0) / length;
    return Shaped(std::move(name), seconds, shape, [f0, sweep](std::size_t, double t) {
        // The phase is the integral of the moving frequency. From 100 to 300 Hz over 2 s, sweep is
        // 100 and t = 1 gives 100 + 50 = 150 cycles, the mean of 100 and 200 Hz.
        return std::sin(2.0 * std::numbers::pi * (f0 * t + 0.5 * sweep * t * t));
    });
}

AudioClip ClipGenerator::Silence(std::string name, double seconds, int sampleRateHz) {
    return AudioClip(std::move(name), sampleRateHz, 1,
                     std::vector<float>(FrameCount(seconds, sampleRateHz), 0.0f));
}

}  // namespace engine
