/*
 * Keeps a hint at the head and points it at a target. The first run resolves the head and the two
 * child objects; each late update then decides visibility, moves the hint and, if it is visible,
 * aims its parts.
 */
#include "ride/Local_VR_UIpointer.h"

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "vr/VRCamera.h"

namespace ride {

void Local_VR_UIpointer::Describe(engine::TypeBuilder<Local_VR_UIpointer>& t) {
    t.Field("target", &Local_VR_UIpointer::target);
    t.Field("enableArrow", &Local_VR_UIpointer::enableArrow);
    t.Field("maxDistance", &Local_VR_UIpointer::maxDistance);
    t.Field("vrCameraHead", &Local_VR_UIpointer::vrCameraHead);
    t.Field("aimUI", &Local_VR_UIpointer::aimUI);
    t.Field("arrowUI", &Local_VR_UIpointer::arrowUI);
    t.Field("visible", &Local_VR_UIpointer::visible);
}

// The head is the VR rig's heading transform. A scene without the VR rig may name the head in
// its data; failing both, the main camera's transform stands in.
engine::Transform* Local_VR_UIpointer::FindHead() const {
    // A rig without a heading falls through to the next choice.
    if (auto* rig = GetRuntime().FindObjectOfType<vr::VRCamera>())
        if (engine::Transform* head = rig->vrCameraHeading()) return head;
    if (vrCameraHead) return vrCameraHead.Get();
    engine::Camera* main = engine::Camera::Main();
    return main ? &main->GetTransform() : nullptr;
}

void Local_VR_UIpointer::OnFirstRun() {
    // FindHead reads this same field as its second choice, so a value from the scene is kept
    // unless a rig supplies a heading.
    vrCameraHead = engine::Ref<engine::Transform>(FindHead());
    aimUI = engine::Ref<engine::SceneObject>(Owner().Find("AimUIholder"));
    arrowUI = engine::Ref<engine::SceneObject>(Owner().Find("Arrow/Arrow"));
    std::string missing;
    if (!vrCameraHead) missing += " head";
    if (!aimUI) missing += " AimUIholder";
    if (!arrowUI) missing += " Arrow/Arrow";
    // All missing parts go into one message; the update skips just those parts.
    if (!missing.empty())
        GetRuntime().GetLog().Error("Local_VR_UIpointer on '" + Owner().Name() + "': missing" +
                                    missing);
}

void Local_VR_UIpointer::OnLateUpdate() {
    engine::Transform& own = GetTransform();
    const engine::Vec3 targetPos = target ? target->GetTransform().Position() : own.Position();
    // Measured before the move below, so it uses the position from the previous late update.
    const float d = engine::Math::Distance(own.Position(), targetPos);
    // The limit is exclusive: with 5, a target at 4.9 shows the hint and one at 5 hides it.
    const bool show = target && d < maxDistance && enableArrow;
    // The renderers are touched only when the state changes, which spares a search through the
    // children in each frame.
    if (show && !visible) {
        SetRenderers(true);
        visible = true;
    } else if (!show && visible) {
        SetRenderers(false);
        visible = false;
    }
    // Runs while hidden too, since the next distance is measured from this position.
    if (vrCameraHead) {
        own.SetPosition(vrCameraHead->Position());
        own.SetRotation(vrCameraHead->Rotation());
    }
    if (!visible) return;
    if (aimUI) aimUI->GetTransform().LookAt(targetPos);
    if (arrowUI) {
        engine::Transform& arrow = arrowUI->GetTransform();
        arrow.LookAt(targetPos, targetPos - arrow.Position());
        const float yaw = arrow.LocalEulerAngles().y;
        // Keeps only the yaw: local angles of (20, 75, 10) become (0, 75, 0).
        arrow.SetLocalRotation(engine::Math::FromEuler(engine::Vec3(0.0f, yaw, 0.0f)));
    }
}

void Local_VR_UIpointer::SetRenderers(bool on) {
    for (engine::Renderer* r : Owner().GetComponentsInChildren<engine::Renderer>())
        r->SetEnabled(on);
}

}  // namespace ride
