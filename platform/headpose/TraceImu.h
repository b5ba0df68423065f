#pragma once

#include "platform/headpose/GyroIntegrator.h"
#include "platform/headpose/HeadPoseSource.h"
#include "platform/headpose/ImuTrace.h"

namespace platform {

// Replays a recorded sensor trace on the frame clock: the gyroscope is integrated up to the
// moment asked for (the last sample's rate carried into the part of its interval that has
// passed), the accelerometer and compass are interpolated between samples. The trace's first
// sample is at time 0; after its last one the head holds still.
class TraceImu : public HeadPoseSource {
  public:
    static constexpr float kStandardGravity = 9.80665f;

    explicit TraceImu(ImuTrace trace);

    glm::quat Orientation(double timeSeconds) override;
    bool Sensors(double timeSeconds, HeadSensorReading& out) override;
    bool Truth(double timeSeconds, glm::quat& out) override;
    double DurationSeconds() const;

  private:
    // The sample at or before t (0 before the first), moving on from the last one asked for.
    size_t Before(double t);
    // The samples either side of `t` and how far between them it lies (0..1).
    struct Span {
        const ImuSample& a;
        const ImuSample& b;
        float f;
    };
    Span Around(double t);

    ImuTrace trace_;
    double start_ = 0;
    GyroIntegrator gyro_;
    size_t integrated_ = 0;  // samples whose interval has been taken into gyro_
    size_t cursor_ = 0;
};

}  // namespace platform
