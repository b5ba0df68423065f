#pragma once

#include "engine/input/InputFrame.h"

namespace engine {

// A provider of device state: the window's SDL events, or a script in headless runs.
// Sampled once per frame, at the input step; the Input service derives edges itself.
class InputSource {
  public:
    virtual ~InputSource() = default;
    // Fills `out` (already reset to an idle frame) with the state for this frame.
    virtual void Sample(const InputSampleContext& context, InputFrame& out) = 0;
};

}  // namespace engine
