#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace ride {

// The wasp's flight tone: the audio source on the same object loops a steady wing-beat, and its
// pitch and level follow how fast `body` flies, so the buzz climbs into a dash and sinks as the
// wasp slows down and lands; climbing raises it a little and sinking lowers it. It lives on its
// own object under the rig, since the rig's source plays the one-shots of the sound controller.
class WingBeat : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<WingBeat>& t);
    // A step faster than this many cruising speeds is a jump, not flight.
    static constexpr float kJumpFactor = 10.0f;
    static constexpr float kMaxClimbPitch = 0.2f;

    engine::Ref<engine::Transform> body;  // what flies; the parent when empty
    float cruiseSpeed = 0.7f;             // metres per second: full level, cruising pitch
    float volume = 0.5f;                  // level from cruising speed up
    float restPitch = 0.8f;               // playback rate of the loop at rest
    float cruisePitch = 1.1f;
    float dashPitch = 1.3f;   // at twice the cruising speed and above
    float climbPitch = 0.6f;  // playback rate added per m/s of climb, taken off when sinking
    float smoothingSeconds = 0.15f;

    void OnFirstRun() override;
    void OnUpdate() override;

    float Speed() const { return speed_; }

  private:
    engine::Transform* Body();

    engine::Ref<engine::AudioSource> source_;
    engine::Vec3 last_{0.0f};
    float speed_ = 0.0f;
    float climb_ = 0.0f;  // metres per second upwards, smoothed
};

}  // namespace ride
