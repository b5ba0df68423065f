#include "app/Autopilot.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "platform/headpose/ManualHeadPose.h"
#include "ride/ControllCamera.h"
#include "ride/Local_VR_UIpointer.h"
#include "vr/VRCamera.h"
#include "vr/ZelkorController.h"

namespace app {

using engine::Math;
using engine::Vec3;

engine::SceneObject* Autopilot::CurrentTarget(engine::Runtime& runtime) {
    // While a stage plays the marker already points at the next one; the action is where the
    // stage began, at its key object.
    if (auto* director = runtime.FindObjectOfType<ride::ControllCamera>();
        director && director->start) {
        const int stage = director->partNumber - 1;
        if (stage >= 0 && stage < static_cast<int>(director->keyObjs.size()) &&
            director->keyObjs[stage])
            return director->keyObjs[stage].Get();
    }
    if (auto* marker = runtime.FindObjectOfType<ride::Local_VR_UIpointer>())
        if (marker->target && marker->target->ActiveInHierarchy()) return marker->target.Get();
    auto* director = runtime.FindObjectOfType<ride::ControllCamera>();
    if (!director || director->start) return nullptr;
    const int part = director->partNumber;
    if (part >= 0 && part < static_cast<int>(director->keyObjs.size()) && director->keyObjs[part])
        return director->keyObjs[part].Get();
    return director->restartObject.Get();
}

void Autopilot::TurnTowards(platform::ManualHeadPose& pose, const Vec3& point, float maxDegrees) {
    vr::VRCamera* rig = vr::ZelkorController::State().vrCamera.Get();
    if (!rig || !rig->vrCameraLocal) return;
    engine::Transform& head = *rig->vrCameraLocal;
    const Vec3 to = point - head.Position();
    if (glm::length(to) < 1e-4f) return;
    // The pose is the head's local rotation; the rig above it turns the world.
    const engine::Quat parent = head.Parent() ? head.Parent()->Rotation() : Math::Identity();
    const Vec3 local = glm::inverse(parent) * glm::normalize(to);
    const float yaw = std::atan2(local.x, local.z) * Math::kRad2Deg;
    const float pitch = -std::asin(std::clamp(local.y, -1.0f, 1.0f)) * Math::kRad2Deg;
    // Steer by where the head really points: the rig's drift correction may have moved it
    // away from the pose it was given.
    const Vec3 now = head.LocalEulerAngles();
    const float dy = Math::DeltaAngle(now.y, yaw);
    const float dp = Math::DeltaAngle(now.x, pitch);
    const float len = std::sqrt(dy * dy + dp * dp);
    const float k = len > maxDegrees ? maxDegrees / len : 1.0f;
    pose.SetYawPitchRoll(pose.Yaw() + dy * k, std::clamp(pose.Pitch() + dp * k, -89.0f, 89.0f));
}

bool Autopilot::Step(engine::Runtime& runtime, platform::ManualHeadPose& pose, float dt) {
    engine::SceneObject* target = CurrentTarget(runtime);
    if (!target) return false;
    TurnTowards(pose, target->GetTransform().Position(), kTurnDegreesPerSecond * dt);
    return true;
}

}  // namespace app
