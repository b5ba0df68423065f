/*
 * Derives phone readings from a function that gives the true orientation at a time. Orientation
 * carries one estimate forward in fixed steps, so a call for an earlier time returns the latest
 * estimate; Sensors and Truth read the function directly at the time asked. Gyroscope and sensor
 * noise come from separate generators, so reading the sensors does not change the drift.
 */
#include "platform/headpose/SimulatedImu.h"

#include <cmath>

#include "engine/core/Math.h"
#include "platform/headpose/GyroIntegrator.h"

namespace platform {

SimulatedImu::SimulatedImu(Trace trace, Settings settings)
    : trace_(std::move(trace)),
      settings_(settings),
      rng_(settings.seed),
      sensorRng_(settings.seed + 1000u) {
    // The estimate starts at the truth, so later error comes from the integration, bias and noise.
    estimate_ = trace_(0.0);
}

glm::quat SimulatedImu::Orientation(double timeSeconds) {
    const double step = 1.0 / settings_.sampleRateHz;
    const glm::vec3 bias = settings_.biasDegreesPerSecond * engine::Math::kDeg2Rad;
    const float noise = settings_.noiseDegreesPerSecond * engine::Math::kDeg2Rad;
    // Counting samples keeps the sample times exact over long runs.
    while (double(samples_ + 1) * step <= timeSeconds + 1e-9) {
        // At 200 Hz the step is 0.005 s, so a first call for 0.016 s takes samples at 0.005, 0.010
        // and 0.015. The 1e-9 above lets in a sample due exactly at the time asked, despite
        // rounding.
        const double t1 = double(samples_ + 1) * step;
        const double h = step / 2;
        const glm::vec3 rate =
            GyroIntegrator::BodyRotation(trace_(t1 - h), trace_(t1 + h)) / float(step);
        const glm::vec3 measured =
            rate + bias + glm::vec3(noise_(rng_), noise_(rng_), noise_(rng_)) * noise;
        // Multiplied on the right because the rate is in the head's own frame; normalizing stops
        // rounding from building up.
        estimate_ = glm::normalize(estimate_ * GyroIntegrator::Exp(measured * float(step)));
        ++samples_;
    }
    return estimate_;
}

bool SimulatedImu::Sensors(double timeSeconds, HeadSensorReading& out) {
    const glm::quat q = trace_(timeSeconds);
    const float an = settings_.accelerometerNoiseG;
    // World down seen from the head: without noise, a level head reads (0, -1, 0).
    out.accelerationG =
        glm::inverse(q) * glm::vec3(0.0f, -1.0f, 0.0f) +
        glm::vec3(sensorNoise_(sensorRng_), sensorNoise_(sensorRng_), sensorNoise_(sensorRng_)) *
            an;
    float h = std::fmod(
        engine::Math::ToEuler(q).y + sensorNoise_(sensorRng_) * settings_.compassNoiseDegrees,
        360.0f);
    // fmod keeps the sign, so -10 becomes 350.
    if (h < 0) h += 360.0f;
    out.hasHeading = true;
    out.headingDegrees = h;
    return true;
}

bool SimulatedImu::Truth(double timeSeconds, glm::quat& out) {
    out = trace_(timeSeconds);
    return true;
}

SimulatedCompass::SimulatedCompass(SimulatedImu::Trace trace, float noiseDegrees, unsigned seed)
    : trace_(std::move(trace)), noiseDegrees_(noiseDegrees), rng_(seed) {}

// Each call draws new noise, so two calls for the same time differ.
float SimulatedCompass::HeadingDegrees(double timeSeconds) {
    const float yaw = engine::Math::ToEuler(trace_(timeSeconds)).y;
    float h = std::fmod(yaw + noise_(rng_) * noiseDegrees_, 360.0f);
    if (h < 0) h += 360.0f;
    return h;
}

}  // namespace platform
