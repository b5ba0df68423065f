/*
 * Drives a character from ZelkorInput and shows two ways to open the setup screen. Each frame
 * first retires old projectiles, then moves the controller along the head's heading, then checks
 * the fire button. Fire records every projectile in `bullets_` with its expiry time, which the
 * next frames' clean-up reads. Both setup methods depend on InitializeJoystickSetup succeeding
 * before they take the JoystickSetup from ZelkorInput's shared state.
 */
#include "vr/JoystickSetupDemo.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "vr/JoystickSetup.h"
#include "vr/VRCamera.h"
#include "vr/ZelkorInput.h"

namespace vr {

namespace {
constexpr float kGravity = 9.81f;
}

void JoystickSetupDemo::Describe(engine::TypeBuilder<JoystickSetupDemo>& t) {
    t.Field("vrCamera", &JoystickSetupDemo::vrCamera);
    t.Field("speed", &JoystickSetupDemo::speed);
    t.Field("bulletPrefab", &JoystickSetupDemo::bulletPrefab);
    t.Method("SetupJoystick", &JoystickSetupDemo::SetupJoystick);
    t.Method("SetupJoystickScripted", &JoystickSetupDemo::SetupJoystickScripted);
}

void JoystickSetupDemo::OnUpdate() {
    engine::Runtime& rt = GetRuntime();
    const double now = rt.GetTime().time;
    // A projectile fired at time 12 expires at 22 and is destroyed in the first frame at or past
    // that.
    for (auto& [bullet, expires] : bullets_)
        if (bullet && now >= expires) rt.Destroy(*bullet);
    // Uses the same `now` as the loop above, so entries just destroyed leave the list along with
    // those whose object has already gone.
    std::erase_if(bullets_, [now](const auto& b) { return !b.first || now >= b.second; });

    VRCamera* rig = vrCamera.Get();
    engine::Transform* head = rig ? rig->vrCameraHeading() : nullptr;
    // Without a heading there is neither movement nor fire, but the clean-up above has already
    // run.
    if (!head) return;
    if (auto* controller = GetComponent<engine::CharacterController>()) {
        const engine::Vec3 local =
            engine::Vec3(0, 0, 1) * ZelkorInput::GetJoystickAxis(ZelkorInput::Axis::Vertical1) +
            engine::Vec3(1, 0, 0) * ZelkorInput::GetJoystickAxis(ZelkorInput::Axis::Horizontal1);
        engine::Vec3 velocity = head->TransformDirection(local) * speed;
        // Subtracted after scaling, so `speed` does not affect the fall. The velocity is rebuilt
        // every frame, so the downward part does not build up.
        velocity.y -= kGravity;
        controller->Move(velocity * rt.GetTime().deltaTime);
    }
    if (ZelkorInput::GetJoystickButtonDown(ZelkorInput::Button::A)) Fire();
}

void JoystickSetupDemo::Fire() {
    engine::Runtime& rt = GetRuntime();
    if (!bulletPrefab) return;
    engine::Transform* head = vrCamera ? vrCamera->vrCameraHeading() : nullptr;
    if (!head) return;
    engine::SceneObject* bullet = engine::SceneLoader::Instantiate(rt, *bulletPrefab);
    if (!bullet) return;
    engine::Transform& t = bullet->GetTransform();
    // The offset is half a unit ahead and half a unit down in the head's own frame: an unrotated
    // head at (0, 2, 0) puts the projectile at (0, 1.5, 0.5).
    t.SetPosition(head->Position() + head->TransformDirection(engine::Vec3(0, 0, 1) * 0.5f -
                                                              engine::Vec3(0, 1, 0) * 0.5f));
    // The rotation has to be set before the impulse, which is aimed along the projectile's own
    // forward direction.
    t.SetRotation(head->Rotation());
    if (auto* body = bullet->GetComponent<engine::Rigidbody>())
        body->AddForce(t.Forward() * kBulletImpulse, engine::ForceMode::kImpulse);
    bullets_.emplace_back(engine::Ref<engine::SceneObject>(bullet),
                          rt.GetTime().time + kBulletLifeSeconds);
}

void JoystickSetupDemo::SetupJoystick() {
    if (ZelkorInput::InitializeJoystickSetup())
        if (JoystickSetup* s = ZelkorInput::State().joystickSetupGO.Get()) s->StartSetup();
}

void JoystickSetupDemo::SetupJoystickScripted() {
    if (!ZelkorInput::InitializeJoystickSetup()) return;
    JoystickSetup* s = ZelkorInput::State().joystickSetupGO.Get();
    if (!s) return;
    // Drops whatever was queued before, so the screen asks for just the three controls below.
    // Their null pictures make the queue use its default ones.
    s->ClearControls();
    s->SetTitle("Setup joystick input");
    s->SetControl(ZelkorInput::Axis::Vertical1, true,
                  "FORWARD\nChoose joystick axis to move forward", nullptr);
    s->SetControl(ZelkorInput::Axis::Horizontal1, false, "RIGHT\nChose joystick axis to move right",
                  nullptr);
    s->SetControl(ZelkorInput::Button::A, "Chose button for fire", nullptr);
    s->StartSetup();
}

}  // namespace vr
