/*
 * Derives speed and climb from the change in the body's position per frame, smooths both, and
 * turns them into the volume and pitch of the loop.
 */
#include "ride/WingBeat.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"

namespace ride {

void WingBeat::Describe(engine::TypeBuilder<WingBeat>& t) {
    t.Field("body", &WingBeat::body);
    t.Field("cruiseSpeed", &WingBeat::cruiseSpeed);
    t.Field("volume", &WingBeat::volume);
    t.Field("restPitch", &WingBeat::restPitch);
    t.Field("cruisePitch", &WingBeat::cruisePitch);
    t.Field("dashPitch", &WingBeat::dashPitch);
    t.Field("climbPitch", &WingBeat::climbPitch);
    t.Field("smoothingSeconds", &WingBeat::smoothingSeconds);
}

engine::Transform* WingBeat::Body() {
    if (body) return body.Get();
    engine::Transform* parent = GetTransform().Parent();
    return parent ? parent : &GetTransform();
}

void WingBeat::OnFirstRun() {
    source_ = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
    // Starting from the present position keeps the first update from seeing a leap from the
    // origin.
    last_ = Body()->Position();
    speed_ = 0.0f;
    climb_ = 0.0f;
    if (source_) source_->volume = 0.0f;
}

void WingBeat::OnUpdate() {
    const float dt = GetRuntime().GetTime().deltaTime;
    // Written as a negation so that a NaN is rejected along with zero, before the division below.
    if (!source_ || !(dt > 0.0f)) return;
    const engine::Vec3 now = Body()->Position();
    // The floor keeps the later division by cruise away from zero.
    const float cruise = cruiseSpeed > 0.01f ? cruiseSpeed : 0.01f;
    const engine::Vec3 velocity = (now - last_) / dt;
    // Stored before the jump test, so a jump affects a single frame.
    last_ = now;
    float raw = glm::length(velocity);
    float rawClimb = velocity.y;
    // A jump (a restart puts the rig back) is no flight: that frame keeps the speed it had.
    if (raw > kJumpFactor * cruise) {
        // Feeding back the smoothed values makes the smoothing step leave them unchanged.
        raw = speed_;
        rawClimb = climb_;
    }
    // Exponential smoothing that allows for frame length: 0.015 s against 0.15 s gives k of about
    // 0.095.
    const float k = smoothingSeconds > 0.0f ? 1.0f - std::exp(-dt / smoothingSeconds) : 1.0f;
    speed_ += (raw - speed_) * k;
    climb_ += (rawClimb - climb_) * k;
    const float x = speed_ / cruise;
    source_->volume = volume * std::clamp(x, 0.0f, 1.0f);
    // Two straight pieces that meet at cruisePitch: with the defaults, x = 0.5 gives 0.95 and x =
    // 1.5 gives 1.2.
    const float cruising = x <= 1.0f
                               ? restPitch + (cruisePitch - restPitch) * x
                               : cruisePitch + (dashPitch - cruisePitch) * std::min(x - 1.0f, 1.0f);
    // Climbing works the wings harder, sinking eases them: the buzz rises and falls with it.
    source_->pitch = cruising + std::clamp(climbPitch * climb_, -kMaxClimbPitch, kMaxClimbPitch);
}

}  // namespace ride
