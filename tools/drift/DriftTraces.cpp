#include "tools/drift/DriftTraces.h"

#include <cmath>
#include <functional>

#include "engine/core/Math.h"

namespace drift {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSwayDegrees = 40.0;
constexpr double kSwayPeriod = 6.0;
constexpr double kEaseSeconds = 1.0;  // sway fades in and out over this long

double Smoothstep(double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    return x * x * (3 - 2 * x);
}

// Integral of the smoothstep from 0 to x (x in [0, 1]).
double SmoothstepArea(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * x - x * x * x * x / 2;
}

// Sway that fades in from rest over the first second: angle and rate start at zero.
double Sway(double s) {
    return kSwayDegrees * std::sin(2 * kPi * s / kSwayPeriod) * Smoothstep(s / kEaseSeconds);
}

// One burst of sway lasting `length`, fading in and out so it starts and ends at rest at 0.
double SwayBurst(double s, double length) {
    if (s <= 0 || s >= length) return 0;
    return kSwayDegrees * std::sin(2 * kPi * s / kSwayPeriod) * Smoothstep(s / kEaseSeconds) *
           Smoothstep((length - s) / kEaseSeconds);
}

// A turn at `rate` deg/s from `start` for `length` s; the rate eases in and out over 0.5 s.
double Turn(double t, double rate, double start, double length) {
    constexpr double ease = 0.5;
    const double s = t - start;
    if (s <= 0) return 0;
    const double up = ease * SmoothstepArea(s / ease);
    const double flat = std::clamp(s - ease, 0.0, length - 2 * ease);
    const double down =
        s > length - ease ? ease * (0.5 - SmoothstepArea(1.0 - (s - (length - ease)) / ease)) : 0.0;
    return rate * (up + flat + down);
}

using Yaw = std::function<double(double)>;

struct Named {
    const char* name;
    Yaw yaw;
};

const std::vector<Named>& All() {
    static const std::vector<Named> all = {
        {"still", [](double) { return 0.0; }},
        {"still5-sway", [](double t) { return t < 5 ? 0.0 : Sway(t - 5); }},
        {"sway", [](double t) { return Sway(t); }},
        {"sway8-still2", [](double t) { return SwayBurst(std::fmod(t, 10.0), 8.0); }},
        {"tremor",
         [](double t) { return 0.5 * std::sin(2 * kPi * 1.5 * t) * Smoothstep(t / kEaseSeconds); }},
        {"turn1", [](double t) { return Turn(t, 1.0, 10.0, 20.0); }},
        {"turn3", [](double t) { return Turn(t, 3.0, 10.0, 20.0); }},
        {"turn10", [](double t) { return Turn(t, 10.0, 10.0, 20.0); }},
    };
    return all;
}

}  // namespace

std::vector<std::string> DriftTraces::Names() {
    std::vector<std::string> names;
    for (const Named& n : All()) names.push_back(n.name);
    return names;
}

std::optional<platform::SimulatedImu::Trace> DriftTraces::Find(const std::string& name) {
    for (const Named& n : All())
        if (name == n.name) {
            Yaw yaw = n.yaw;
            return platform::SimulatedImu::Trace([yaw](double t) {
                return engine::Math::FromEuler({0.0f, float(yaw(t)), 0.0f});
            });
        }
    return std::nullopt;
}

platform::SimulatedImu::Settings DriftTraces::PhoneSensors(unsigned seed) {
    platform::SimulatedImu::Settings s;
    s.biasDegreesPerSecond = {0.0f, 0.5f, 0.0f};
    s.noiseDegreesPerSecond = 0.07f;
    s.compassNoiseDegrees = 2.0f;
    s.seed = seed;
    return s;
}

std::shared_ptr<platform::SimulatedImu> DriftTraces::Simulate(const std::string& name,
                                                              unsigned seed) {
    auto trace = Find(name);
    if (!trace) return nullptr;
    return std::make_shared<platform::SimulatedImu>(*trace, PhoneSensors(seed));
}

}  // namespace drift
