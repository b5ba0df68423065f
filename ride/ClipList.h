#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Random.h"

namespace ride {

// Picks one clip of a list uniformly; null for an empty list.
class ClipList {
  public:
    static std::shared_ptr<const engine::AudioClip> Pick(
        const std::vector<std::shared_ptr<const engine::AudioClip>>& clips,
        engine::Random& random) {
        if (clips.empty()) return nullptr;
        return clips[random.Range(0, static_cast<int>(clips.size()))];
    }
};

}  // namespace ride
