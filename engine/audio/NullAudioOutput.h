#pragma once

#include <cstdint>

#include "engine/audio/AudioOutput.h"

namespace engine {

// Discards the sound; counts it, so headless runs can check that audio kept pace.
class NullAudioOutput : public AudioOutput {
  public:
    void Write(const float* interleavedStereo, std::size_t frames) override;
    std::uint64_t FramesWritten() const { return framesWritten_; }

  private:
    std::uint64_t framesWritten_ = 0;
};

}  // namespace engine
