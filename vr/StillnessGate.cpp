#include "vr/StillnessGate.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace vr {

void StillnessGate::AddFrame(float rate, const glm::vec3& acceleration, float dt) {
    newest_ = (newest_ + 1) % kFrames;
    frames_[newest_] = {rate, acceleration, dt};
    if (frameCount_ < kFrames) ++frameCount_;
}

bool StillnessGate::Still(float estimate, bool settled) const {
    float seconds = 0, angle = 0;
    glm::vec3 sum(0.0f);
    int n = 0, crossings = 0, lastSign = 0;
    for (int i = 0; i < frameCount_ && seconds < kWindowSeconds - 1e-4f; ++i) {
        const Frame& f = frames_[(newest_ - i + kFrames) % kFrames];
        seconds += f.dt;
        angle += f.rate * f.dt;
        sum += f.acceleration;
        const int sign = f.rate > estimate ? 1 : -1;
        if (lastSign != 0 && sign != lastSign) ++crossings;
        lastSign = sign;
        ++n;
    }
    if (seconds < kWindowSeconds - 1e-3f && frameCount_ < kFrames) return false;
    const float off = std::fabs(angle / seconds - estimate);
    // A head at rest trembles about the drift rate and crosses it; a steady turn stays on one
    // side. Either passes the wide bound; only the first passes once the estimate has settled.
    if (off > kFillingBound) return false;
    if (settled && off > kSettledBound && crossings < kCrossings) return false;
    const glm::vec3 mean = sum / float(n);
    for (int i = 0; i < n; ++i)
        if (glm::length(frames_[(newest_ - i + kFrames) % kFrames].acceleration - mean) >
            kAccelerationBound)
            return false;
    return true;
}

void StillnessGate::Hold(float sample, double now) {
    if (heldCount_ == kFrames) return;  // Release hands the oldest on before this can happen
    held_[(heldFirst_ + heldCount_) % kFrames] = {sample, now};
    ++heldCount_;
}

}  // namespace vr
