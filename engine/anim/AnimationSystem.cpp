/*
 * Steps the clip players through a hook on the Clips phase, which passes Step the frame's delta
 * time. Players are held as raw pointers, so each must be removed before it is destroyed.
 * Advancing a player may add or remove others, so Step walks by index and the list does not shrink
 * until the loop ends.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Runtime.h"

namespace engine {

AnimationSystem::AnimationSystem(Runtime& runtime) : runtime_(runtime) {
    hookId_ =
        runtime_.AddFrameHook(FramePhase::Clips, [this] { Step(runtime_.GetTime().deltaTime); });
}

// The hook captures this, so it must not outlive the system.
AnimationSystem::~AnimationSystem() { runtime_.RemoveFrameHook(hookId_); }

void AnimationSystem::Add(ClipPlayer* player) {
    if (std::find(players_.begin(), players_.end(), player) == players_.end())
        players_.push_back(player);
}

void AnimationSystem::Remove(ClipPlayer* player) {
    auto it = std::find(players_.begin(), players_.end(), player);
    if (it == players_.end()) return;
    // Erasing here would shift later players under Step's index and skip one; Step sweeps out the
    // nulls after its loop.
    if (stepping_) {
        *it = nullptr;
        dirty_ = true;
    } else {
        players_.erase(it);
    }
}

size_t AnimationSystem::PlayerCount() const {
    return static_cast<size_t>(std::count_if(players_.begin(), players_.end(),
                                             [](ClipPlayer* p) { return p != nullptr; }));
}

void AnimationSystem::Step(float dt) {
    stepping_ = true;
    // Players made during the step start with the next one.
    const size_t count = players_.size();
    for (size_t i = 0; i < count; ++i) {
        ClipPlayer* p = players_[i];
        if (p && !p->DestroyPending() && p->IsActiveAndEnabled()) p->Advance(dt);
    }
    stepping_ = false;
    if (dirty_) {
        players_.erase(std::remove(players_.begin(), players_.end(), nullptr), players_.end());
        dirty_ = false;
    }
}

}  // namespace engine
