/*
 * Steps the playing clips of one component: each play request becomes a State in states_, and
 * Advance moves its time, writes its curves through Apply and then fires the events it crossed.
 * Resolve looks up a curve's target component and field when first needed, and the state keeps
 * that binding until the target goes away. Event handlers may call back into Play, Queue, PlayNow
 * or Stop, so while advancing_ is set Stop only marks states dead and Advance removes them at its
 * end. Names waiting in queue_ are started there too, once nothing is playing.
 */
#include "engine/anim/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

namespace {

// A huge step over a very short looping clip fires at most this many whole loops of events.
constexpr int kMaxWrapsPerStep = 1000;

enum TransformSlot { kNotTransform, kPosition, kRotation, kScale };

// The result is kept in the binding, so the field name is compared once per resolve and not on
// every sample.
int TransformSlotOf(const std::string& field) {
    if (field == "localPosition") return kPosition;
    if (field == "localRotation") return kRotation;
    if (field == "localScale") return kScale;
    return kNotTransform;
}

}  // namespace

void ClipPlayer::Describe(TypeBuilder<ClipPlayer>& t) {
    t.Field("clips", &ClipPlayer::clips);
    t.Field("playOnStart", &ClipPlayer::playOnStart);
    t.Field("speed", &ClipPlayer::speed);
    t.Method("Play", &ClipPlayer::Play);
    t.Method("Queue", &ClipPlayer::Queue);
    t.Method("PlayNow", &ClipPlayer::PlayNow);
    t.Method("Stop", &ClipPlayer::Stop);
}

ClipPlayer::ClipPlayer() = default;

ClipPlayer::~ClipPlayer() {
    // OnDestroyed clears system_, so this removal happens only when that hook has not run since
    // OnCreated.
    if (system_) system_->Remove(this);
}

void ClipPlayer::OnCreated() {
    system_ = &GetRuntime().Get<AnimationSystem>();
    system_->Add(this);
}

void ClipPlayer::OnEnabled() {
    // Play stops what is running, so enabling the player again restarts this clip and drops the
    // queue.
    if (!playOnStart.empty()) Play(playOnStart);
}

void ClipPlayer::OnDestroyed() {
    Stop();
    if (system_) system_->Remove(this);
    system_ = nullptr;
}

void ClipPlayer::AddClip(std::shared_ptr<const AnimationClip> clip, const std::string& name) {
    if (!clip) return;
    for (auto& a : added_)
        if (a.name == name) {
            // States already playing the old clip hold their own pointer to it and finish with it;
            // the new one is used from the next start.
            a.clip = std::move(clip);
            return;
        }
    added_.push_back({name, std::move(clip)});
}

std::shared_ptr<const AnimationClip> ClipPlayer::GetClip(const std::string& name) const {
    // An added clip hides one of the same name in `clips`, where null entries are skipped.
    for (const auto& a : added_)
        if (a.name == name) return a.clip;
    for (const auto& c : clips)
        if (c && c->Name() == name) return c;
    return nullptr;
}

bool ClipPlayer::Unknown(const std::string& name, const char* what) {
    GetRuntime().GetLog().Warning(std::string("ClipPlayer on '") + Owner().Name() + "': " + what +
                                  " unknown clip '" + name + "'");
    // The result is fixed so that callers can warn and return failure in one statement.
    return false;
}

void ClipPlayer::WarnOnce(const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) GetRuntime().GetLog().Warning(text);
}

// Only lists the state; no pose is written here. Apply first runs on it in the next Advance or,
// when it was started during a step, at the end of that step.
std::shared_ptr<ClipPlayer::State> ClipPlayer::Start(
    const std::string& name, const std::shared_ptr<const AnimationClip>& clip) {
    auto state = std::make_shared<State>();
    state->clip = clip;
    state->name = name;
    // One binding per curve, matched by index; all start empty, so the first Apply resolves them.
    state->bindings.resize(clip->Curves().size());
    states_.push_back(state);
    return state;
}

bool ClipPlayer::Play(const std::string& name) {
    auto clip = GetClip(name);
    if (!clip) return Unknown(name, "cannot play");
    // Reached only with a known clip, so an unknown name leaves the current clips and the queue as
    // they were.
    Stop();
    Start(name, clip);
    return true;
}

bool ClipPlayer::Queue(const std::string& name) {
    auto clip = GetClip(name);
    if (!clip) return Unknown(name, "cannot queue");
    // The queue must be empty too: during a step the last clip may have ended before StartQueued
    // runs, and a new name would then overtake those waiting.
    if (!IsPlaying() && queue_.empty())
        Start(name, clip);
    else
        queue_.push_back(name);
    return true;
}

bool ClipPlayer::PlayNow(const std::string& name) {
    auto clip = GetClip(name);
    if (!clip) return Unknown(name, "cannot play");
    // States are applied in list order, so where two clips write the same field the one started
    // last wins.
    Start(name, clip);
    return true;
}

void ClipPlayer::Stop() {
    for (auto& s : states_) s->alive = false;
    // While a step walks the list, the stopped states are taken out when it ends.
    if (!advancing_) states_.clear();
    queue_.clear();
}

bool ClipPlayer::IsPlaying() const { return PlayingCount() > 0; }

bool ClipPlayer::IsPlaying(const std::string& name) const {
    for (const auto& s : states_)
        if (s->alive && !s->ended && s->name == name) return true;
    return false;
}

int ClipPlayer::PlayingCount() const {
    int n = 0;
    // Dead and ended states can still be listed during a step, so both flags are checked.
    for (const auto& s : states_)
        if (s->alive && !s->ended) ++n;
    return n;
}

float ClipPlayer::ClipTime(const std::string& name) const {
    for (const auto& s : states_)
        if (s->alive && !s->ended && s->name == name) return s->time;
    return -1.0f;
}

bool ClipPlayer::Resolve(State& state, size_t index) {
    const ClipCurve& curve = state.clip->Curves()[index];
    Binding& b = state.bindings[index];
    // Cleared first, so a failed lookup leaves an empty target and Apply tries again at the next
    // sample.
    b = Binding{};
    SceneObject* object = curve.path.empty() ? &Owner() : Owner().Find(curve.path);
    Component* target = nullptr;
    if (object && !object->DestroyPending()) {
        // Any kind of transform answers to "Transform".
        target = curve.component == "Transform" ? &object->GetTransform()
                                                : object->GetComponent(curve.component);
    }
    const FieldInfo* field =
        target && target->Type() ? target->Type()->FindField(curve.field) : nullptr;
    if (!target || !field || !field->set) {
        if (std::find(unbound_.begin(), unbound_.end(), &curve) != unbound_.end()) return false;
        unbound_.push_back(&curve);
        std::string where =
            curve.path.empty() ? "'" + Owner().Name() + "'" : "'" + curve.path + "'";
        // Curve 3 of a clip named "open" gets the key "bind:open:3". A clip that replaces it under
        // the same name has other curve addresses but the same keys, so it does not repeat the
        // warning.
        WarnOnce("bind:" + state.name + ":" + std::to_string(index),
                 "clip '" + state.name + "' on '" + Owner().Name() + "': no " + curve.component +
                     (target ? "." + curve.field : "") + " on " + where + "; curve skipped");
        return false;
    }
    b.target = Ref<Component>(target);
    b.field = field;
    // Only a curve that names "Transform" gets a slot: its target came from GetTransform, which is
    // what makes the static_cast in Apply valid.
    if (curve.component == "Transform") {
        b.transformSlot = TransformSlotOf(curve.field);
        b.transformFast = b.transformSlot != kNotTransform;
    }
    return true;
}

void ClipPlayer::Apply(State& state) {
    state.sampled = true;
    const auto& curves = state.clip->Curves();
    for (size_t i = 0; i < curves.size(); ++i) {
        Binding& b = state.bindings[i];
        Component* c = b.target.Get();
        // True for a binding not yet resolved and for one whose target is gone or going, so a new
        // object at the same path is picked up. A curve that finds nothing is skipped without
        // holding up the others.
        if (!c || c->DestroyPending()) {
            if (!Resolve(state, i)) continue;
            c = b.target.Get();
        }
        const ClipCurve& curve = curves[i];
        float v[4];
        curve.SampleFloats(state.time, v);
        if (b.transformFast) {
            auto* t = static_cast<Transform*>(c);
            if (b.transformSlot == kPosition)
                t->SetLocalPosition(Vec3(v[0], v[1], v[2]));
            else if (b.transformSlot == kRotation)
                t->SetLocalRotation(Math::MakeQuat(v[0], v[1], v[2], v[3]));
            else
                t->SetLocalScale(Vec3(v[0], v[1], v[2]));
        } else {
            b.field->set(*c, ClipCurve::ToValue(curve.kind, v));
        }
    }
}

// Every component of the owner that has the method gets the call, not just the first one.
void ClipPlayer::FireEvent(const ClipEvent& event, const State& state) {
    SceneObject& owner = Owner();
    bool received = false;
    // By index: a handler may add components.
    for (size_t i = 0; i < owner.Components().size(); ++i) {
        Component* c = owner.Components()[i].get();
        if (!c || c->DestroyPending() || !c->Type() || !c->Type()->FindMethod(event.method))
            continue;
        received = true;
        c->Call(event.method, event.arg);
        // The handler may have destroyed the object or stopped this clip; the remaining components
        // are then not called.
        if (owner.DestroyPending() || !state.alive) return;
    }
    if (!received)
        WarnOnce("event:" + event.method, "clip '" + state.name + "' event '" + event.method +
                                              "': no component on '" + owner.Name() +
                                              "' has that operation");
}

bool ClipPlayer::FireEvents(State& state, float lo, float hi, bool closedLo,
                            const std::shared_ptr<ObjectAnchor>& self) {
    // Holds the clip while handlers may replace this state.
    std::shared_ptr<const AnimationClip> clip = state.clip;
    const auto& events = clip->Events();
    // Both searches need the events sorted by time. With events at 0, 0.5 and 1 and lo = 0.5, the
    // closed search starts at 0.5 and the open one at 1.
    auto first = closedLo
                     ? std::lower_bound(events.begin(), events.end(), lo,
                                        [](const ClipEvent& e, float t) { return e.time < t; })
                     : std::upper_bound(events.begin(), events.end(), lo,
                                        [](float t, const ClipEvent& e) { return t < e.time; });
    for (size_t i = static_cast<size_t>(first - events.begin());
         i < events.size() && events[i].time <= hi; ++i) {
        FireEvent(events[i], state);
        // self->target is tested first: once the player is gone, its own members can no longer be
        // read.
        if (!self->target || DestroyPending() || !state.alive) return false;
    }
    return true;
}

void ClipPlayer::Advance(float dt) {
    // A handler that calls Advance from inside a step returns here, so steps never nest.
    if (advancing_ || DestroyPending()) return;
    float step = dt * std::max(speed, 0.0f);
    // A NaN or infinite product holds the clips where they are for this step; they are still
    // sampled.
    if (!std::isfinite(step)) step = 0.0f;
    advancing_ = true;
    // Handlers may destroy this player or stop, start and replace its states. Nothing leaves
    // the list until the step ends (Stop only marks states), and states started meanwhile
    // go after the ones this step walks; each walked state is held, so it outlives the
    // player if a handler destroys it.
    std::shared_ptr<ObjectAnchor> self = Anchor();
    const size_t walked = states_.size();
    for (size_t i = 0; i < walked; ++i) {
        const std::shared_ptr<State> held = states_[i];
        State& s = *held;
        if (!s.alive || s.ended) continue;
        const float length = s.clip->Length();
        // The first step includes time 0, so an event at the very start fires. Later steps leave
        // out `lo`, whose events the step before has fired.
        const bool closed = s.fresh;
        const float lo = s.fresh ? 0.0f : s.time;
        s.fresh = false;
        float target = s.time + step;
        bool ok = true;
        if (s.clip->Wrap() == ClipWrap::kOnce || target <= length) {
            s.time = std::min(target, length);
            Apply(s);
            ok = FireEvents(s, lo, s.time, closed, self);
            // Set after the events, so a handler on the last frame still sees this clip as
            // playing.
            if (s.clip->Wrap() == ClipWrap::kOnce && s.time >= length) s.ended = true;
        } else {
            // Time stays in (0, length] so an event at 0 fires on the crossing, not twice.
            float rest = target - length;
            // Above the cap the whole loops are dropped and fire nothing; only the remainder is
            // played. A remainder of 0 becomes a full length, which keeps time above 0.
            if (rest > length * kMaxWrapsPerStep) {
                rest = std::fmod(rest, length);
                if (rest <= 0.0f) rest = length;
            }
            // With length 1, time 0.75 and step 2.5, rest is 2.25 and end 0.25. Events fire over
            // (0.75, 1], twice over [0, 1] and last over [0, 0.25].
            float end = rest;
            while (end > length) end -= length;
            s.time = end;
            // The final pose is written before any event, so the handlers of every loop crossed
            // see the pose at the end of the step.
            Apply(s);
            ok = FireEvents(s, lo, length, closed, self);
            while (ok && rest > length) {
                ok = FireEvents(s, 0.0f, length, true, self);
                rest -= length;
            }
            if (ok) ok = FireEvents(s, 0.0f, rest, true, self);
        }
        if (!self->target) return;  // the player itself is gone
        // Leaves the loop rather than the method, because advancing_ must still be cleared and the
        // stopped states taken out.
        if (DestroyPending() || Owner().DestroyPending()) break;
    }
    advancing_ = false;
    states_.erase(
        std::remove_if(states_.begin(), states_.end(),
                       [](const std::shared_ptr<State>& s) { return !s->alive || s->ended; }),
        states_.end());
    if (DestroyPending()) return;
    StartQueued();
    // Clips started during this step show their first pose now and advance from the next.
    for (size_t i = 0; i < states_.size(); ++i) {
        // advancing_ is false by now, so a Stop reached from Apply would clear the list; the copy
        // keeps this state alive.
        auto held = states_[i];
        if (!held->sampled) Apply(*held);
    }
}

void ClipPlayer::StartQueued() {
    // A started clip makes IsPlaying true and ends the loop, so at most one name starts per call.
    // A name whose clip is no longer found is dropped without a warning and the next one is tried.
    while (!queue_.empty() && !IsPlaying()) {
        std::string name = queue_.front();
        queue_.erase(queue_.begin());
        if (auto clip = GetClip(name)) Start(name, clip);
    }
}

}  // namespace engine
