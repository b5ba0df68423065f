#pragma once

#include <array>
#include <glm/vec3.hpp>

namespace vr {

// Decides whether the head is still enough for its gyroscope rate to be taken as drift, and
// holds each drift sample back until the head has stayed still for a while after it, so a
// sample from the first frames of a motion never reaches the drift ring.
//
// Still means, over the last kWindowSeconds: the mean yaw rate lies within kFillingBound of the
// drift estimate, and once the ring has been filled, also within kSettledBound of it unless the
// rate crossed the estimate in the window (a head at rest trembles about the drift rate; a
// steady turn stays on one side of it); and no accelerometer reading strays more than
// kAccelerationBound from the window's mean. The wide bound alone while the ring fills lets a
// real bias be learned from the estimate's zero start. A steady head turn passes the engine's
// acceleration test but not this one.
class StillnessGate {
  public:
    static constexpr float kWindowSeconds = 0.5f;
    static constexpr float kHoldSeconds = 0.5f;
    static constexpr float kSettledBound = 0.3f;        // deg/s
    static constexpr float kFillingBound = 3.0f;        // deg/s
    static constexpr float kAccelerationBound = 0.05f;  // g
    static constexpr int kCrossings = 1;  // of the estimate, in the window, to count as trembling
    static constexpr int kFrames = 256;   // frames kept; the window shortens above 512 fps

    void AddFrame(float yawRateDegreesPerSecond, const glm::vec3& accelerationG, float dt);
    // Whether the last window was still against the drift estimate; never before a whole
    // window has been seen.
    bool Still(float estimateDegreesPerSecond, bool settled) const;

    // A drift sample taken at `now`; it waits until kHoldSeconds of stillness have followed.
    void Hold(float sample, double now);
    // Hands every sample that has waited long enough to `take`, oldest first.
    template <class F>
    void Release(double now, F&& take) {
        while (heldCount_ > 0 &&
               (now - held_[heldFirst_].at >= kHoldSeconds - 1e-6 || heldCount_ == kFrames)) {
            take(held_[heldFirst_].sample);
            heldFirst_ = (heldFirst_ + 1) % kFrames;
            --heldCount_;
        }
    }
    // The head moved: every held sample is dropped.
    void Drop() { heldFirst_ = heldCount_ = 0; }
    int HeldCount() const { return heldCount_; }

  private:
    struct Frame {
        float rate = 0;
        glm::vec3 acceleration{0.0f};
        float dt = 0;
    };
    struct Held {
        float sample = 0;
        double at = 0;
    };
    std::array<Frame, kFrames> frames_{};
    int newest_ = -1, frameCount_ = 0;
    std::array<Held, kFrames> held_{};
    int heldFirst_ = 0, heldCount_ = 0;
};

}  // namespace vr
