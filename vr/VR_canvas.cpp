/*
 * Hangs a UI panel on a carrier object and draws it through copies of the rig's eye cameras. Init
 * builds the carrier, the cameras and the panel's distance and scale, then Bind attaches them to
 * the head or the rig root according to `bindType`. OnUpdate has work only for AlwaysInViewField,
 * where the panel trails the head's yaw. Enabling and first run both lead to Init, disabling and
 * destruction both to DeInit, and `initialized` turns the repeated call into a no-op.
 */
#include "vr/VR_canvas.h"

#include <cmath>
#include <string>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/Camera.h"
#include "vr/ChangeCameraEye.h"
#include "vr/VRCamera.h"

namespace vr {

using engine::Camera;
using engine::Math;
using engine::SceneObject;
using engine::Vec3;

namespace {

// Complements the generic field copy in CopyObject. A camera setting that is neither listed here
// nor a registered field with getter and setter keeps its default in the copy.
void CopyCamera(const Camera& from, Camera& to) {
    to.viewportRect = from.viewportRect;
    to.clearMode = from.clearMode;
    to.backgroundColor = from.backgroundColor;
    to.depth = from.depth;
    to.cullingMask = from.cullingMask;
    to.fieldOfViewDegrees = from.fieldOfViewDegrees;
    to.nearClip = from.nearClip;
    to.farClip = from.farClip;
    to.layerCullDistances = from.layerCullDistances;
    to.layerCullSpherical = from.layerCullSpherical;
}

// A copy of one object at the world origin with its components and their plain values (and a
// camera's settings); its children are left out, as the UI cameras drop them anyway.
SceneObject& CopyObject(engine::Runtime& rt, const SceneObject& source) {
    rt.BeginBatch();
    SceneObject& copy = rt.CreateObject(source.Name() + "(Clone)");
    copy.SetLayer(source.Layer());
    copy.GetTransform().SetLocalScale(source.GetTransform().LocalScale());
    for (const auto& c : source.Components()) {
        const engine::TypeInfo* type = c->Type();
        // The transform is skipped because the new object already has its own, whose scale was
        // copied above. Types without a factory cannot be made here, and components about to be
        // destroyed are not worth copying.
        if (c->DestroyPending() || !type || type->isTransform || !type->create) continue;
        engine::Component* made = copy.AddComponent(*type);
        if (!made) continue;
        for (const engine::FieldInfo& f : type->fields)
            if (f.get && f.set) f.set(*made, f.get(*c));
        if (auto* cam = dynamic_cast<const Camera*>(c.get()))
            if (auto* to = dynamic_cast<Camera*>(made)) CopyCamera(*cam, *to);
        made->SetEnabled(c->Enabled());
    }
    rt.EndBatch();
    // Activation comes last, when all components have been added and hold their copied values.
    rt.ActivateLoaded({&copy});
    return copy;
}

// The children have to move as well, because the UI cameras draw a single layer: kUiLayer 1 is bit
// 1 of the mask, which is kUiCullMask 2. A child left on another layer would not be drawn by them.
void SetLayerRecursively(SceneObject& o, int layer) {
    o.SetLayer(layer);
    for (engine::Transform* child : o.GetTransform().Children())
        SetLayerRecursively(child->Owner(), layer);
}

}  // namespace

void VR_canvas::Describe(engine::TypeBuilder<VR_canvas>& t) {
    t.Field("bindType", &VR_canvas::bindType);
    t.Field("scale", &VR_canvas::scale);
    t.Field("fieldViewAngle", &VR_canvas::fieldViewAngle);
}

void VR_canvas::OnEnabled() { Init(); }
void VR_canvas::OnFirstRun() { Init(); }
void VR_canvas::OnDisabled() { DeInit(); }
void VR_canvas::OnDestroyed() { DeInit(); }

void VR_canvas::Init() {
    if (initialized) return;
    engine::Runtime& rt = GetRuntime();
    SceneObject& carrier = rt.CreateObject(Owner().Name() + " carrier");
    parentGO = &carrier;
    GetTransform().SetParent(&carrier.GetTransform(), true);
    GetTransform().SetLocalRotation(Math::Identity());

    VRCamera* rig = rt.FindObjectOfType<VRCamera>();
    vrCameraGO = rig;
    engine::Canvas* canvas = rig ? Owner().GetComponentInChildren<engine::Canvas>() : nullptr;
    // Without a rig or a canvas this still counts as initialised, so the search is not repeated
    // until DeInit clears the flag. `bound_` stays false, which keeps OnUpdate idle.
    if (!rig || !canvas) {
        initialized = true;
        return;
    }
    // The eye list and the UI camera exist only once the rig has initialised.
    rig->Init();

    SetLayerRecursively(canvas->Owner(), kUiLayer);
    canvas->renderMode = engine::CanvasRenderMode::kWorldSpace;
    SceneObject* uiCamera = rig->Owner().Find(kUiCameraPath);
    canvas->worldCamera = uiCamera ? uiCamera->GetComponent<Camera>() : nullptr;

    float eyeOffset = 0.0f;
    float fov = 100.0f;
    bool anyEye = false;
    for (const engine::Ref<Camera>& eyeRef : rig->cameras) {
        Camera* eye = eyeRef.Get();
        if (!eye) continue;
        SceneObject& copy = CopyObject(rt, eye->Owner());
        Camera* ui = copy.GetComponent<Camera>();
        for (engine::Transform* child : copy.GetTransform().Children()) rt.Destroy(child->Owner());
        if (!ui) {
            rt.Destroy(copy);
            continue;
        }
        // Only the UI layer is drawn, and clearing depth alone leaves the eye's picture in place
        // beneath it.
        ui->cullingMask = engine::LayerMask{kUiCullMask};
        ui->clearMode = engine::CameraClear::kDepthOnly;
        copy.GetTransform().SetParent(&carrier.GetTransform(), true);
        copy.GetTransform().SetLocalPosition(eye->GetTransform().LocalPosition());
        copy.GetTransform().SetLocalRotation(Math::Identity());
        // Offset and field of view are overwritten on each pass, so the last usable eye decides
        // the panel's distance and size.
        eyeOffset = glm::length(eye->GetTransform().LocalPosition());
        fov = ui->fieldOfViewDegrees;
        anyEye = true;
        copy.SendMessage("DisableLensCorrection");
        if (auto* perEye = copy.GetComponent<ChangeCameraEye>()) perEye->SetEnabled(false);
        uiCameras.emplace_back(ui);
    }
    // The distance grows in step with the eye offset, so the panel keeps its proportion to the
    // rig: an offset of 0.07 gives 5 units, 0.035 gives 2.5. Without any eye it is 5.
    const float distance = anyEye ? (eyeOffset / 0.07f) * 5.0f : 5.0f;
    if (!anyEye) fov = 100.0f;
    GetTransform().SetLocalPosition(Vec3(0.0f, 0.0f, distance));

    auto* rect = canvas->GetRectTransform();
    const float height = rect ? rect->GetRect().height : 0.0f;
    if (height > 0.0f) {
        // The view is 2 * distance * tan(fov / 2) high at the panel, and the canvas is scaled to
        // fill `scale` times that. With distance 5, a field of view of 90 degrees, `scale` 1 and a
        // canvas height of 1000, the result is 10 / 1000 = 0.01.
        float s = distance * 2.0f * scale * std::tan(fov * 0.5f * Math::kDeg2Rad) / height;
        canvas->GetTransform().SetLocalScale(Vec3(s));
    } else {
        rt.GetLog().Warning("VR_canvas: canvas on '" + canvas->Owner().Name() +
                            "' has no height; its scale is left as it was");
    }
    // Has to follow the scaling, because Bind works out the panel's angular width from the canvas
    // scale.
    Bind(*canvas, distance);
    initialized = true;
}

// Each early return leaves `bound_` false, so a panel without rig, carrier or head stays where
// Init put it.
void VR_canvas::Bind(engine::Canvas& canvas, float distance) {
    VRCamera* rig = vrCameraGO.Get();
    SceneObject* carrier = parentGO.Get();
    if (!rig || !carrier) return;
    engine::Transform* head = rig->vrCameraHeading();
    if (!head) return;
    engine::Transform& root = rig->GetTransform();
    engine::Transform& carrierT = carrier->GetTransform();
    switch (bindType) {
        case BindType::FixedInCenter:
        case BindType::FixedOrientation:
            carrierT.SetParent(head, true);
            carrierT.SetLocalPosition(Vec3(0.0f));
            carrierT.SetLocalRotation(Math::Identity());
            // Both fixed modes put the carrier, and the UI cameras on it, on the head.
            // FixedInCenter leaves the panel there too, so it moves with the view;
            // FixedOrientation moves the panel to the rig root, where it keeps the direction the
            // head had at binding.
            if (bindType == BindType::FixedOrientation) {
                GetTransform().SetParent(&root, true);
                GetTransform().SetRotation(head->Rotation());
            }
            break;
        case BindType::AlwaysInViewField: {
            // The carrier goes under the rig root with the head's yaw alone, so the panel stays
            // level with the rig. The cameras move to the head instead, so the view can turn away
            // from the panel.
            carrierT.SetParent(&root, true);
            carrierT.SetLocalPosition(Vec3(0.0f));
            carrierT.SetLocalRotation(
                Math::AngleAxis(head->LocalEulerAngles().y, Vec3(0.0f, 1.0f, 0.0f)));
            for (const engine::Ref<Camera>& ui : uiCameras)
                if (Camera* cam = ui.Get()) {
                    cam->GetTransform().SetParent(head, true);
                    cam->GetTransform().SetLocalRotation(Math::Identity());
                }
            auto* rect = canvas.GetRectTransform();
            const float width = rect ? rect->GetRect().width : 0.0f;
            const float half = width * canvas.GetTransform().LocalScale().x * 0.5f;
            // The angle between the panel's centre and its side edge, plus 20% slack; it replaces
            // any configured value. A width of 1000 at scale 0.01 and distance 5 gives a half
            // width of 5, thus 45 degrees, and a limit of 54.
            fieldViewAngle = std::atan(half / distance) * Math::kRad2Deg * 1.2f;
            break;
        }
        default:
            return;
    }
    bound_ = true;
}

void VR_canvas::OnUpdate() {
    if (!bound_ || bindType != BindType::AlwaysInViewField) return;
    VRCamera* rig = vrCameraGO.Get();
    SceneObject* carrier = parentGO.Get();
    engine::Transform* head = rig ? rig->vrCameraLocal.Get() : nullptr;
    if (!carrier || !head) return;
    engine::Transform& carrierT = carrier->GetTransform();
    // DeltaAngle takes the short way round, so crossing from 359 to 0 degrees causes no jump.
    const float a = Math::DeltaAngle(head->LocalEulerAngles().y, carrierT.LocalEulerAngles().y);
    const float excess = std::fabs(a) - fieldViewAngle;
    if (excess <= 0.0f) return;
    const float dt = GetRuntime().GetTime().deltaTime;
    const float sign = a > 0.0f ? 1.0f : -1.0f;
    // The turn is proportional to the excess, so the panel slows as it nears the limit and stops
    // there rather than in the centre. With a limit of 54 and the panel at 74 degrees from the
    // head, the excess is 20; a frame of 0.02 s turns it back by 4 degrees.
    carrierT.Rotate(Vec3(0.0f, -10.0f * dt * excess * sign, 0.0f));
}

void VR_canvas::DeInit() {
    if (!initialized) return;
    engine::Runtime& rt = GetRuntime();
    // The cameras are destroyed one by one because AlwaysInViewField has moved them from the
    // carrier to the head, where destroying the carrier would not reach them.
    for (const engine::Ref<Camera>& ui : uiCameras)
        if (Camera* cam = ui.Get()) rt.Destroy(cam->Owner());
    uiCameras.clear();
    if (SceneObject* carrier = parentGO.Get()) rt.Destroy(*carrier);
    parentGO.Reset();
    bound_ = false;
    initialized = false;
}

}  // namespace vr
