/*
 * Keeps a marker on the viewer's head and turns its parts towards a target. The head and the two
 * child objects are looked up once, on the first run; after that each late update compares the
 * target's distance with the limit, switches the renderers, copies the head's pose and aims the
 * parts. Without a target the whole update is skipped.
 */
#include "vr/VR_UIpointer.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Renderer.h"
#include "vr/VRCamera.h"

namespace vr {

using engine::Vec3;

void VR_UIpointer::Describe(engine::TypeBuilder<VR_UIpointer>& t) {
    t.Field("target", &VR_UIpointer::target);
    t.Field("maxDistance", &VR_UIpointer::maxDistance);
}

void VR_UIpointer::OnFirstRun() {
    if (VRCamera* rig = GetRuntime().FindObjectOfType<VRCamera>())
        vrCameraHead = rig->vrCameraHeading();
    aimUI = Owner().Find("AimUIholder");
    arrowUI = Owner().Find("Arrow/Arrow");
}

void VR_UIpointer::SetRenderersEnabled(bool on) {
    for (engine::Renderer* r : Owner().GetComponentsInChildren<engine::Renderer>())
        r->SetEnabled(on);
}

void VR_UIpointer::OnLateUpdate() {
    engine::SceneObject* aim = target.Get();
    if (!aim) return;
    const Vec3 goal = aim->GetTransform().Position();
    // Measured before the head's pose is copied below, so it uses the marker's position from the
    // previous update.
    const float d = engine::Math::Distance(GetTransform().Position(), goal);
    // `visible` remembers the last switch, so the renderers are searched for only when the limit
    // is crossed, not every frame.
    if (d < maxDistance && !visible) {
        SetRenderersEnabled(true);
        visible = true;
    } else if (d >= maxDistance && visible) {
        SetRenderersEnabled(false);
        visible = false;
    }
    if (engine::Transform* head = vrCameraHead.Get()) {
        GetTransform().SetPosition(head->Position());
        GetTransform().SetRotation(head->Rotation());
    }
    if (!visible) return;
    if (engine::SceneObject* a = aimUI.Get()) a->GetTransform().LookAt(goal);
    if (engine::SceneObject* arrow = arrowUI.Get()) {
        engine::Transform& t = arrow->GetTransform();
        t.LookAt(goal, goal - t.Position());
        Vec3 e = t.LocalEulerAngles();
        // Only the local yaw is kept, so the arrow turns about its parent's vertical axis and does
        // not tilt towards the target.
        t.SetLocalEulerAngles(Vec3(0.0f, e.y, 0.0f));
    }
}

}  // namespace vr
