#pragma once

#include <cstdint>

namespace engine {

// The clocks of one run. Written by the Runtime at the start of each frame.
class Time {
  public:
    double time = 0.0;                  // scaled seconds since the run began
    float deltaTime = 0.0f;             // raw step x time scale
    float unscaledDeltaTime = 0.0f;     // raw step
    double realtimeSinceStartup = 0.0;  // unscaled seconds since the run began
    int64_t frameCount = 0;             // frames begun so far
    float fixedRawStep = 1.0f / 60.0f;  // the raw step of headless runs and tests

    float TimeScale() const { return timeScale_; }
    // Takes effect from the next frame's clock step; negative reads as 0.
    void SetTimeScale(float scale) { timeScale_ = scale > 0.0f ? scale : 0.0f; }

  private:
    float timeScale_ = 1.0f;
};

}  // namespace engine
