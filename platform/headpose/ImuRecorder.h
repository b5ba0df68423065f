#pragma once

#include <memory>
#include <string>

#include "platform/headpose/HeadPoseSource.h"
#include "platform/headpose/ImuTraceWriter.h"

namespace platform {

// Passes another head-pose source through and writes what it reported as a sensor trace that
// TraceImu replays: one row per frame, the gyroscope as the turn since the last frame, the
// sensors the engine was given, and the truth where the source knows it.
class ImuRecorder : public HeadPoseSource {
  public:
    ImuRecorder(std::shared_ptr<HeadPoseSource> inner, std::string path);

    engine::Status Open();
    engine::Status Close();
    long long Rows() const { return writer_.Rows(); }

    glm::quat Orientation(double timeSeconds) override;
    bool Sensors(double timeSeconds, HeadSensorReading& out) override;
    bool Truth(double timeSeconds, glm::quat& out) override;

  private:
    void Write(double timeSeconds, const glm::vec3& rate);

    std::shared_ptr<HeadPoseSource> inner_;
    std::string path_;
    ImuTraceWriter writer_;
    bool started_ = false;
    double lastTime_ = 0;
    glm::quat last_{1.0f, 0.0f, 0.0f, 0.0f};
    bool haveSensors_ = false;
    HeadSensorReading sensors_;
};

}  // namespace platform
