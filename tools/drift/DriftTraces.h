#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headpose/SimulatedImu.h"

namespace drift {

// Head motions for measuring drift, each continuous in angle and rate (a head cannot jump),
// and the phone sensors that follow them: a 200 Hz gyroscope with 0.07 deg/s noise and a
// 0.5 deg/s yaw bias, and a compass with 2 degrees of noise.
class DriftTraces {
  public:
    static std::vector<std::string> Names();
    static std::optional<platform::SimulatedImu::Trace> Find(const std::string& name);
    static platform::SimulatedImu::Settings PhoneSensors(unsigned seed = 1);
    // The named motion read through the simulated phone; none for an unknown name.
    static std::shared_ptr<platform::SimulatedImu> Simulate(const std::string& name,
                                                            unsigned seed = 1);
    static double TurnStartSeconds() { return 10.0; }
    static double TurnSeconds() { return 20.0; }
};

}  // namespace drift
