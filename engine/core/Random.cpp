#include "engine/core/Random.h"

namespace engine {

float Random::Range(float low, float high) {
    if (high < low) std::swap(low, high);
    // 24 bits give every float step of [0, 1] including both ends.
    constexpr uint32_t kSteps = 1u << 24;
    float t = static_cast<float>(engine_() % (kSteps + 1)) / static_cast<float>(kSteps);
    return low + (high - low) * t;
}

int Random::Range(int low, int high) {
    if (high <= low) return low;
    std::uniform_int_distribution<int> d(low, high - 1);
    return d(engine_);
}

}  // namespace engine
