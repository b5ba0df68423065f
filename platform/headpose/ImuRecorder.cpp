/*
 * Passes another pose source's answers through unchanged while writing them down as sensor
 * samples. The rates are worked out from successive orientations. Sensors keeps its last reading
 * for the samples written after it.
 */
#include "platform/headpose/ImuRecorder.h"

#include "platform/headpose/GyroIntegrator.h"
#include "platform/headpose/TraceImu.h"

namespace platform {

ImuRecorder::ImuRecorder(std::shared_ptr<HeadPoseSource> inner, std::string path)
    : inner_(std::move(inner)), path_(std::move(path)) {}

engine::Status ImuRecorder::Open() { return writer_.Open(path_); }

engine::Status ImuRecorder::Close() { return writer_.Close(); }

void ImuRecorder::Write(double t, const glm::vec3& rate) {
    ImuSample s;
    s.timeSeconds = t;
    s.gyroRadiansPerSecond = rate;
    if (haveSensors_) {
        s.hasAcceleration = true;
        // Gravity pointing down in g becomes an upward acceleration in m/s², the reverse of what
        // GamepadImu does.
        s.accelerationMs2 = -sensors_.accelerationG * TraceImu::kStandardGravity;
        s.hasHeading = sensors_.hasHeading;
        s.headingDegrees = sensors_.headingDegrees;
    }
    s.hasTruth = inner_->Truth(t, s.truth);
    writer_.Add(s);
}

glm::quat ImuRecorder::Orientation(double t) {
    if (!started_) {
        // Where the head started, so the replay begins there.
        last_ = inner_->Orientation(0.0);
        lastTime_ = 0.0;
        started_ = true;
        Write(0.0, glm::vec3(0.0f));
    }
    const glm::quat q = inner_->Orientation(t);
    // Asking again for the same or an earlier time writes nothing, which also keeps the interval
    // above zero.
    if (t > lastTime_) {
        // A turn of 0.02 rad over 0.01 s is written as 2 rad/s.
        Write(t, GyroIntegrator::BodyRotation(last_, q) / float(t - lastTime_));
        last_ = q;
        lastTime_ = t;
    }
    return q;
}

bool ImuRecorder::Sensors(double t, HeadSensorReading& out) {
    haveSensors_ = inner_->Sensors(t, out);
    if (haveSensors_) sensors_ = out;
    return haveSensors_;
}

bool ImuRecorder::Truth(double t, glm::quat& out) { return inner_->Truth(t, out); }

}  // namespace platform
