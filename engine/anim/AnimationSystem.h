#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Runtime;
class ClipPlayer;

// Advances the run's clip players in the clip step of each frame, in the order they were
// made. Made on first use (runtime.Get<AnimationSystem>()).
class AnimationSystem {
  public:
    explicit AnimationSystem(Runtime& runtime);
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void Add(ClipPlayer* player);
    void Remove(ClipPlayer* player);
    // The clip step with the frame's scaled time (the frame hook calls it).
    void Step(float dt);
    size_t PlayerCount() const;

  private:
    Runtime& runtime_;
    int hookId_ = 0;
    std::vector<ClipPlayer*> players_;  // null where removed during a step
    bool stepping_ = false;
    bool dirty_ = false;
};

}  // namespace engine
