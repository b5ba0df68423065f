#pragma once

#include "engine/core/Math.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace platform {
class ManualHeadPose;
}

namespace app {

// A headless viewer that looks where the ride wants the eye: at a stage's action while the stage
// plays, else where the gaze marker points (the next key object, or the exit), turning the head
// at a person's pace.
class Autopilot {
  public:
    static constexpr float kTurnDegreesPerSecond = 120.0f;

    // Turns the pose a step towards the current target; false when there is nothing to look at.
    bool Step(engine::Runtime& runtime, platform::ManualHeadPose& pose, float dt);
    // Turns the pose a step towards a point.
    static void TurnTowards(platform::ManualHeadPose& pose, const engine::Vec3& point,
                            float maxDegrees);
    static engine::SceneObject* CurrentTarget(engine::Runtime& runtime);
};

}  // namespace app
