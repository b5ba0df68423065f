/*
 * Prepares a scene's UI for gaze input. Init first makes sure there is an event system carrying a
 * configured gaze module, then points the world-space canvases at the rig's UI camera.
 * SetEventSystemState later swaps the gaze and standard modules on that same event system, so it
 * depends on the reference CheckEventSystem stored.
 */
#include "vr/VR_canvasUIcontroller.h"

#include <string>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/StandaloneInputModule.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "vr/VRInputModule.h"

namespace vr {

void VR_canvasUIcontroller::Describe(engine::TypeBuilder<VR_canvasUIcontroller>& t) {
    t.Field("UI_dummyCamera", &VR_canvasUIcontroller::UI_dummyCamera);
    t.Field("lookToPressTime", &VR_canvasUIcontroller::lookToPressTime);
    t.Field("defaultProgressBarTex", &VR_canvasUIcontroller::defaultProgressBarTex);
    t.Field("defaultPointerTex", &VR_canvasUIcontroller::defaultPointerTex);
    t.Field("sceneEventSystem", &VR_canvasUIcontroller::sceneEventSystem);
    t.Method("Init", &VR_canvasUIcontroller::Init);
    t.Method("CheckEventSystem", &VR_canvasUIcontroller::CheckEventSystem);
    t.Method("UpdatesSceneCanvases", &VR_canvasUIcontroller::UpdatesSceneCanvases);
    t.Method("SetEventSystemState", &VR_canvasUIcontroller::SetEventSystemState);
}

void VR_canvasUIcontroller::OnFirstRun() { Init(); }

void VR_canvasUIcontroller::Init() {
    CheckEventSystem();
    UpdatesSceneCanvases();
}

// An event system already in the scene is preferred; the resource is instantiated only when there
// is none. The same goes for the gaze module, so a repeated call adds no second one but does write
// the time and the textures again.
void VR_canvasUIcontroller::CheckEventSystem() {
    engine::Runtime& rt = GetRuntime();
    sceneEventSystem = rt.FindObjectOfType<engine::EventSystem>();
    if (!sceneEventSystem) {
        if (engine::SceneObject* made = rt.GetResources().Instantiate(kEventSystemResource))
            sceneEventSystem = made->GetComponent<engine::EventSystem>();
        // Catches both a resource that could not be instantiated and one whose object has no
        // EventSystem.
        if (!sceneEventSystem) {
            rt.GetLog().Warning(std::string("VR_canvasUIcontroller: no event system (resource ") +
                                kEventSystemResource + " missing or without one)");
            return;
        }
    }
    engine::SceneObject& host = sceneEventSystem->Owner();
    VRInputModule* module = host.GetComponent<VRInputModule>();
    if (!module) module = &host.AddComponent<VRInputModule>();
    module->timeToLookPress = lookToPressTime;
    module->SetProgressBarTexture(defaultProgressBarTex);
    module->SetVRpointerTexture(defaultPointerTex);
}

void VR_canvasUIcontroller::UpdatesSceneCanvases() {
    engine::SceneObject* found = Owner().Find(kUiCameraPath);
    UI_dummyCamera = found ? found->GetComponent<engine::Camera>() : nullptr;
    if (!UI_dummyCamera)
        GetRuntime().GetLog().Warning(std::string("VR_canvasUIcontroller: no UI camera at ") +
                                      kUiCameraPath + " under '" + Owner().Name() + "'");
    // Canvases in other render modes are left alone. This is a single pass over those present now,
    // so it has to be called again for canvases that arrive or turn world-space later. If the UI
    // camera was not found, their camera reference is cleared.
    for (engine::Canvas* canvas : GetRuntime().FindObjectsOfType<engine::Canvas>())
        if (canvas->renderMode == engine::CanvasRenderMode::kWorldSpace)
            canvas->worldCamera = UI_dummyCamera;
}

bool VR_canvasUIcontroller::MenuFrameworkPresent() const {
    // The comparison is by text, so renaming that type without changing this string would make
    // SetEventSystemState do nothing, with no message.
    for (engine::Component* c : GetRuntime().FindObjectsOfType<engine::Component>(true))
        if (c->TypeName() == "ZKUIBase") return true;
    return false;
}

// The two modules get opposite states: an open menu enables the standard one and disables gaze, a
// closed menu the reverse. Without the menu framework or an event system both stay as they are.
void VR_canvasUIcontroller::SetEventSystemState(bool isUIOpened) {
    if (!MenuFrameworkPresent()) return;
    engine::EventSystem* es = sceneEventSystem.Get();
    if (!es) return;
    if (auto* standard = es->Owner().GetComponent<engine::StandaloneInputModule>())
        standard->SetEnabled(isUIOpened);
    if (auto* gaze = es->Owner().GetComponent<VRInputModule>()) gaze->SetEnabled(!isUIOpened);
}

}  // namespace vr
