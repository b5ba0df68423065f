#pragma once

#include <functional>
#include <random>

#include "platform/headpose/HeadPoseSource.h"

namespace platform {

// A phone's orientation filter fed by a gyroscope with a constant bias and white noise,
// following a scripted true head motion. It integrates at its own sample rate up to the time
// it is asked about, so its error drifts the way a real sensor fusion's yaw does. Each sample
// is the rate at its own instant (a centred difference of the trace), as a gyroscope reports
// it, not the mean over the step, which would integrate back to the trace exactly.
class SimulatedImu : public HeadPoseSource {
  public:
    using Trace = std::function<glm::quat(double timeSeconds)>;

    struct Settings {
        double sampleRateHz = 200.0;
        glm::vec3 biasDegreesPerSecond{0.0f};  // in the phone's frame; y is yaw
        float noiseDegreesPerSecond = 0.0f;    // standard deviation per axis per sample
        unsigned seed = 1;
        float compassNoiseDegrees = 2.0f;    // standard deviation of each compass reading
        float accelerometerNoiseG = 0.002f;  // standard deviation per axis per reading
    };

    SimulatedImu(Trace trace, Settings settings);

    glm::quat Orientation(double timeSeconds) override;
    glm::quat TrueOrientation(double timeSeconds) const { return trace_(timeSeconds); }
    // Gravity seen by the turned head, and the true heading, each with its noise.
    bool Sensors(double timeSeconds, HeadSensorReading& out) override;
    bool Truth(double timeSeconds, glm::quat& out) override;

  private:
    Trace trace_;
    Settings settings_;
    std::mt19937 rng_;
    std::normal_distribution<float> noise_{0.0f, 1.0f};
    std::mt19937 sensorRng_;
    std::normal_distribution<float> sensorNoise_{0.0f, 1.0f};
    long long samples_ = 0;
    glm::quat estimate_;
};

// A compass reading the true heading with white noise, in degrees [0, 360).
class SimulatedCompass {
  public:
    SimulatedCompass(SimulatedImu::Trace trace, float noiseDegrees, unsigned seed = 7);
    float HeadingDegrees(double timeSeconds);

  private:
    SimulatedImu::Trace trace_;
    float noiseDegrees_;
    std::mt19937 rng_;
    std::normal_distribution<float> noise_{0.0f, 1.0f};
};

}  // namespace platform
