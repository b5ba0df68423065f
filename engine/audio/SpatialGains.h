#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/core/Math.h"

namespace engine {

// How a source is heard from the listener.
struct SpatialSettings {
    float spatialBlend = 0.0f;  // 0: centred and unattenuated (the rig's own sounds); 1: placed
    float minDistance = 1.0f;   // metres; full level inside it
    float maxDistance = 50.0f;  // metres; no further attenuation beyond it
    float rolloff = 1.0f;       // exponent of the inverse distance law: 1 = -6 dB per doubling
};

// Where the listener sits: world position and rotation of the head.
struct ListenerPose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Distance gain of the inverse distance law, clamped to [minDistance, maxDistance].
float DistanceGain(float distance, const SpatialSettings& settings);

// Equal-power stereo gains, 1 on both channels straight ahead (or behind, above, below), up to
// sqrt(2) on the near side of a source fully to one side; times the distance gain; both blended
// towards centred unity by 1 - spatialBlend.
StereoGains ComputeSpatialGains(const ListenerPose& listener, const Vec3& sourcePosition,
                                const SpatialSettings& settings);

}  // namespace engine
