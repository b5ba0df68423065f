#pragma once

#include <cstddef>

#include "engine/core/Status.h"

namespace engine {

// Where the mixed sound goes: 48 kHz interleaved stereo floats. Push outputs receive what
// AudioMixer::Advance renders; a device that runs its own clock pulls from the mixer instead.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;

    // True when the output calls AudioMixer::Render itself; Advance then renders nothing.
    virtual bool PullsFromMixer() const { return false; }
    virtual void Write(const float* interleavedStereo, std::size_t frames) = 0;
    // Finishes the output; further writes are ignored.
    virtual Status Close() { return Status::Success(); }
};

}  // namespace engine
