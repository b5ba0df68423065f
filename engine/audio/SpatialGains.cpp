/*
 * Turns a source position into left and right gains: its direction in the listener's own frame
 * sets the pan, and its distance sets the attenuation.
 */
#include "engine/audio/SpatialGains.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

float DistanceGain(float distance, const SpatialSettings& s) {
    // The floor keeps the division defined, and raising maxD to at least minD keeps the clamp's
    // bounds in order.
    const float minD = std::max(Finite(s.minDistance, 1.0f), 1e-3f);
    const float maxD = std::max(Finite(s.maxDistance, minD), minD);
    const float rolloff = std::max(Finite(s.rolloff, 1.0f), 0.0f);
    const float d = std::clamp(Finite(distance, maxD), minD, maxD);
    // With minD 1 and distance 4, rolloff 1 gives 0.25 and rolloff 2 gives 0.0625.
    return std::pow(minD / d, rolloff);
}

StereoGains ComputeSpatialGains(const ListenerPose& listener, const Vec3& sourcePosition,
                                const SpatialSettings& s) {
    const float blend = std::clamp(Finite(s.spatialBlend, 0.0f), 0.0f, 1.0f);
    if (blend <= 0.0f) return {};
    const Vec3 offset = sourcePosition - listener.position;
    const float distance = glm::length(offset);
    float pan = 0.0f;  // -1 fully left .. 1 fully right
    // A source on top of the listener has no direction and stays centred.
    if (std::isfinite(distance) && distance > 1e-4f) {
        const Vec3 local = glm::inverse(listener.rotation) * (offset / distance);
        pan = std::clamp(local.x, -1.0f, 1.0f);
    }
    pan *= blend;
    const float attenuation = 1.0f + blend * (DistanceGain(distance, s) - 1.0f);
    // Maps pan -1..1 to 0..pi/2; pan 0 gives root2 * cos(pi/4) = 1.
    const float angle = (pan + 1.0f) * 0.25f * 3.14159265f;
    const float root2 = 1.41421356f;
    return {root2 * std::cos(angle) * attenuation, root2 * std::sin(angle) * attenuation};
}

}  // namespace engine
