#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

template <class T>
class TypeBuilder;
class AnimationSystem;

// Plays clips on its object and the objects below it. Several clips may play at once (play
// now alongside); Play stops the others; Queue waits for the current ones to end. Players
// advance in the clip step of the frame by the scaled frame time times `speed`.
class ClipPlayer : public Component {
  public:
    static void Describe(TypeBuilder<ClipPlayer>& t);
    ClipPlayer();
    ~ClipPlayer() override;

    // Clips known by name: those added in code first, then `clips` by their own names.
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    std::string playOnStart;  // played each time the player is enabled; "" for none
    float speed = 1.0f;       // negative reads as 0

    // Stops every clip (and the queue) and plays this one from its start; false (with a
    // warning) for an unknown name.
    bool Play(const std::string& name);
    // Starts when every clip playing now has ended (at once when none plays).
    bool Queue(const std::string& name);
    // Starts a copy of the clip at once, leaving the others playing.
    bool PlayNow(const std::string& name);
    // Stops every clip and clears the queue; values keep their last written state.
    void Stop();
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name) const;
    // Number of clips playing now (copies count), queued ones excluded.
    int PlayingCount() const;
    size_t QueuedCount() const { return queue_.size(); }
    // Time into the clip of the first playing copy of `name`; -1 when it does not play.
    float ClipTime(const std::string& name) const;

    void AddClip(std::shared_ptr<const AnimationClip> clip, const std::string& name);
    std::shared_ptr<const AnimationClip> GetClip(const std::string& name) const;

    float Speed() const { return speed; }
    void SetSpeed(float s) { speed = s; }

    // The clip step: advances every playing clip by dt seconds of clip time (before `speed`),
    // writes the curves and fires the events crossed. Called by the animation system.
    void Advance(float dt);

    void OnCreated() override;
    void OnEnabled() override;
    void OnDestroyed() override;

  private:
    struct Binding {
        Ref<Component> target;
        const FieldInfo* field = nullptr;
        bool transformFast = false;  // position / rotation / scale written directly
        int transformSlot = 0;
    };
    struct State {
        std::shared_ptr<const AnimationClip> clip;
        std::string name;
        float time = 0.0f;
        bool fresh = true;  // events at the very start have not fired yet
        bool alive = true;
        bool ended = false;
        bool sampled = false;  // curves written at least once
        std::vector<Binding> bindings;
    };

    std::shared_ptr<State> Start(const std::string& name,
                                 const std::shared_ptr<const AnimationClip>& clip);
    bool Resolve(State& state, size_t curve);
    void Apply(State& state);
    // Fires the events of `state` with lo < time <= hi (lo <= time when `closedLo`); false
    // when the state or the player went away meanwhile.
    bool FireEvents(State& state, float lo, float hi, bool closedLo,
                    const std::shared_ptr<ObjectAnchor>& self);
    void FireEvent(const ClipEvent& event, const State& state);
    void WarnOnce(const std::string& key, const std::string& text);
    void StartQueued();
    bool Unknown(const std::string& name, const char* what);

    struct Added {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
    };
    std::vector<Added> added_;
    std::vector<std::shared_ptr<State>> states_;
    std::vector<std::string> queue_;
    std::unordered_set<std::string> warned_;
    // Curves already said to have no target: looked for again each time (the target may
    // appear), but the warning is not built again for a clip played over and over.
    std::vector<const ClipCurve*> unbound_;
    AnimationSystem* system_ = nullptr;
    bool advancing_ = false;
};

}  // namespace engine
