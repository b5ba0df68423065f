#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The run's random numbers; seeded, so a run with a fixed step repeats exactly.
class Random {
  public:
    explicit Random(uint32_t seed = 20261231u) : engine_(seed) {}
    void Seed(uint32_t seed) { engine_.seed(seed); }
    // Uniform in the closed range [low, high].
    float Range(float low, float high);
    // Uniform whole number in [low, high); low when the range is empty.
    int Range(int low, int high);
    float Value() { return Range(0.0f, 1.0f); }

  private:
    std::mt19937 engine_;
};

}  // namespace engine
