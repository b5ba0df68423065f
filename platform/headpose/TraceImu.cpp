/*
 * Plays a trace back as a head-pose source, with times counted from its first sample. Orientation
 * integrates the gyroscope and only moves forward, while Sensors and Truth interpolate through
 * Around and may be asked for earlier times. The two paths keep separate positions, integrated_
 * and cursor_, so neither disturbs the other.
 */
#include "platform/headpose/TraceImu.h"

#include <algorithm>
#include <cmath>

#include "platform/headpose/TiltCompass.h"

namespace platform {

TraceImu::TraceImu(ImuTrace trace) : trace_(std::move(trace)) {
    if (!trace_.samples.empty()) {
        start_ = trace_.samples.front().timeSeconds;
        // Starting from the recorded truth lets the estimate be compared with it; otherwise gyro_
        // keeps its initial orientation.
        if (trace_.samples.front().hasTruth) gyro_.Reset(trace_.samples.front().truth);
    }
}

double TraceImu::DurationSeconds() const {
    return trace_.samples.empty() ? 0.0 : trace_.samples.back().timeSeconds - start_;
}

size_t TraceImu::Before(double t) {
    const auto& s = trace_.samples;
    if (s.empty()) return 0;
    // A step back in time searches again from the front; forward playback goes on from the last
    // position.
    if (cursor_ >= s.size() || s[cursor_].timeSeconds - start_ > t) cursor_ = 0;
    while (cursor_ + 1 < s.size() && s[cursor_ + 1].timeSeconds - start_ <= t) ++cursor_;
    return cursor_;
}

glm::quat TraceImu::Orientation(double t) {
    const auto& s = trace_.samples;
    if (s.empty()) return gyro_.Estimate();
    // Sample i holds the rate over the interval that ends at its time.
    while (integrated_ + 1 < s.size() && s[integrated_ + 1].timeSeconds - start_ <= t) {
        ++integrated_;
        gyro_.Add(s[integrated_].gyroRadiansPerSecond,
                  s[integrated_].timeSeconds - s[integrated_ - 1].timeSeconds);
    }
    if (integrated_ + 1 >= s.size()) return gyro_.Estimate();
    // The started interval is applied to the returned value only. gyro_ takes the whole interval
    // once its end is reached, so adding the part here would count it twice. With samples at 0,
    // 0.01 and 0.02, a call for 0.015 adds sample 1 over 0.01 s, then turns by sample 2's rate for
    // 0.005 s.
    const double part = t - (s[integrated_].timeSeconds - start_);
    if (!(part > 0)) return gyro_.Estimate();
    return glm::normalize(
        gyro_.Estimate() *
        GyroIntegrator::Exp(s[integrated_ + 1].gyroRadiansPerSecond * float(part)));
}

// Needs at least one sample, which callers check first. The result refers into trace_.
TraceImu::Span TraceImu::Around(double t) {
    const size_t i = Before(t);
    const ImuSample& a = trace_.samples[i];
    // At the last sample both ends are the same one, so the span is 0 and f is 0.
    const ImuSample& b = trace_.samples[std::min(i + 1, trace_.samples.size() - 1)];
    const double span = b.timeSeconds - a.timeSeconds;
    const float f =
        span > 0 ? float(std::clamp((t - (a.timeSeconds - start_)) / span, 0.0, 1.0)) : 0.0f;
    return {a, b, f};
}

bool TraceImu::Sensors(double t, HeadSensorReading& out) {
    if (trace_.samples.empty() || !(trace_.hasAcceleration || trace_.hasHeading || trace_.hasField))
        return false;
    const auto [a, b, f] = Around(t);
    // The sign turns the sensor's upward reading at rest into gravity pointing down: 9.80665 up
    // becomes -1 g.
    if (trace_.hasAcceleration)
        out.accelerationG =
            -(a.accelerationMs2 + (b.accelerationMs2 - a.accelerationMs2) * f) / kStandardGravity;
    if (trace_.hasHeading) {
        // remainder picks the shorter way round: from 350 to 10 the step is 20, so halfway gives 0
        // and not 180.
        const float step = std::remainder(b.headingDegrees - a.headingDegrees, 360.0f);
        float h = std::fmod(a.headingDegrees + step * f, 360.0f);
        if (h < 0) h += 360.0f;
        out.hasHeading = true;
        out.headingDegrees = h;
    } else if (trace_.hasField) {
        float h = 0;
        // The tilt correction reads out.accelerationG, so this has to follow the acceleration
        // step.
        out.hasHeading =
            TiltCompass::Heading(out.accelerationG, a.field + (b.field - a.field) * f, h);
        if (out.hasHeading) out.headingDegrees = h;
    }
    return true;
}

bool TraceImu::Truth(double t, glm::quat& out) {
    if (trace_.samples.empty() || !trace_.hasTruth) return false;
    const auto [a, b, f] = Around(t);
    // glm's slerp takes the shorter arc, so neighbouring samples with opposite quaternion signs
    // still blend closely.
    out = glm::slerp(a.truth, b.truth, f);
    return true;
}

}  // namespace platform
