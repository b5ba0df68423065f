#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headpose/HeadPoseSource.h"

namespace drift {

enum class DriftMode { kOff, kAntiDrift, kCompass };

// A stretch of the true head motion that turns one way, and how much of it the view showed.
struct DriftTurn {
    double startSeconds = 0, endSeconds = 0;
    float trueDegrees = 0, viewDegrees = 0;
    float Kept() const { return trueDegrees != 0 ? viewDegrees / trueDegrees : 1.0f; }
};

struct DriftResult {
    // Unwrapped yaw error of the view against the true head; NaN when the run was shorter.
    float errorAt10s = 0, errorAt60s = 0, errorAt600s = 0;
    std::vector<DriftTurn> turns;
    double allocationsPerUpdate = 0;  // heap allocations per frame after the first 10 s
    int frames = 0;
    float driftEstimate = 0;     // the rig's drift rate estimate at the end, deg/s
    long long samplesTaken = 0;  // drift samples that went into the ring
};

// Runs a head-pose source with a known truth through a fresh runtime and the real rig, the way
// the app does: the source's accelerometer and compass go into the engine's input, its
// orientation through the sensor plugin stand-in, and the rig's view is read back every frame.
class DriftRun {
  public:
    struct Options {
        DriftMode mode = DriftMode::kAntiDrift;
        double seconds = 600.0;
        double frameRate = 60.0;
        std::function<long long()> allocations;  // a heap allocation counter, when there is one
    };

    static DriftResult Run(std::shared_ptr<platform::HeadPoseSource> source,
                           const Options& options);
    static const char* ModeName(DriftMode mode);
    // Turns of at least 5 degrees lasting at least 2 s in a yaw series sampled every `step` s.
    static std::vector<DriftTurn> FindTurns(const std::vector<float>& trueYaw, double step);
};

}  // namespace drift
