/*
 * Draws the divider and the setup button while the rig is live, and handles the callbacks of the
 * panel that the button opens. Choices made there go into the shared ZelkorController state, where
 * the rest of the VR layer can read them; the lens distance is also written to the settings store,
 * the two anti-drift flags are not. Opening the panel switches input to touch and closing it
 * switches back to gaze, so both have to go through OnSetupPressed.
 */
#include "vr/VRSetupGUI.h"

#include "engine/canvas/Toggle.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/TypeBuilder.h"
#include "engine/imgui/Gui.h"
#include "engine/render/Texture.h"
#include "vr/InputModeSwitch.h"
#include "vr/VRCamera.h"
#include "vr/ZelkorController.h"

namespace vr {

namespace {

bool RigLive() {
    VRCamera* rig = ZelkorController::State().vrCamera.Get();
    return rig && rig->Owner().ActiveInHierarchy();
}

bool Shown(const engine::Ref<engine::SceneObject>& o) { return o && o->ActiveSelf(); }

void Show(const engine::Ref<engine::SceneObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace

void VRSetupGUI::Describe(engine::TypeBuilder<VRSetupGUI>& t) {
    t.Field("lineTex", &VRSetupGUI::lineTex);
    t.Field("setupTex", &VRSetupGUI::setupTex);
    t.Field("setupGO", &VRSetupGUI::setupGO);
    t.Field("VRDevicePanel", &VRSetupGUI::VRDevicePanel);
    t.Field("ParametersPanel", &VRSetupGUI::ParametersPanel);
    t.Field("enableAntidrift", &VRSetupGUI::enableAntidrift);
    t.Field("enableCompass", &VRSetupGUI::enableCompass);
    t.Field("HMDtoggle", &VRSetupGUI::HMDtoggle);
    t.Field("lensDistance", &VRSetupGUI::lensDistance);
    t.Field("buttonShift", &VRSetupGUI::buttonShift);
    t.Method("ToggleVRDevice", &VRSetupGUI::ToggleVRDevice);
    t.Method("ToggleParameters", &VRSetupGUI::ToggleParameters);
    t.Method("ToogleVRDevice_FullScreen", &VRSetupGUI::ToogleVRDevice_FullScreen);
    t.Method("ToogleVRDevice_Zelkor", &VRSetupGUI::ToogleVRDevice_Zelkor);
    t.Method("ToogleVRDevice_CardBoard", &VRSetupGUI::ToogleVRDevice_CardBoard);
    t.Method("ToogleVRDevice_GearVR", &VRSetupGUI::ToogleVRDevice_GearVR);
    t.Method("ToggleParameters_Antidrift", &VRSetupGUI::ToggleParameters_Antidrift);
    t.Method("ToggleParameters_Compass", &VRSetupGUI::ToggleParameters_Compass);
}

// The parameter panel is hidden for either value, so switching this one off leaves both panels
// closed.
void VRSetupGUI::ToggleVRDevice(bool on) {
    Show(VRDevicePanel, on);
    Show(ParametersPanel, false);
}

// The argument is ignored: either value opens the parameter panel. The toggles are set from the
// shared state here, so they show the current flags and not what the scene was saved with.
void VRSetupGUI::ToggleParameters(bool /*on*/) {
    Show(ParametersPanel, true);
    Show(VRDevicePanel, false);
    const ZelkorController::Fields& c = ZelkorController::State();
    if (engine::Toggle* t = enableAntidrift.Get()) t->SetIsOn(c.useAntiDrift);
    if (engine::Toggle* t = enableCompass.Get()) t->SetIsOn(c.useCompassForAntiDrift);
}

// A toggle also reports when it goes off; that call is dropped, so only the newly chosen viewer
// writes. The index is checked because `lensDistance` is a registered field and may hold fewer
// entries than there are viewer types. With the default list, index 2 stores 56 mm in the state
// and in the settings, from which ZelkorController::Init reads it back.
void VRSetupGUI::SelectDevice(size_t index, bool on) {
    if (!on || index >= lensDistance.size()) return;
    const float mm = lensDistance[index];
    ZelkorController::State().distanceBetweenLens = mm;
    GetRuntime().Settings().SetFloat(ZelkorController::kLensDistanceKey, mm);
}

void VRSetupGUI::ToogleVRDevice_FullScreen(bool on) { SelectDevice(0, on); }
void VRSetupGUI::ToogleVRDevice_Zelkor(bool on) { SelectDevice(1, on); }
void VRSetupGUI::ToogleVRDevice_CardBoard(bool on) { SelectDevice(2, on); }
void VRSetupGUI::ToogleVRDevice_GearVR(bool on) { SelectDevice(3, on); }

void VRSetupGUI::ToggleParameters_Antidrift(bool /*on*/) {
    if (engine::Toggle* t = enableAntidrift.Get()) ZelkorController::State().useAntiDrift = t->isOn;
}

// The flag is stored even when no rig is registered; a rig that is there is told at once. The
// value comes from the toggle itself, not from the argument.
void VRSetupGUI::ToggleParameters_Compass(bool /*on*/) {
    engine::Toggle* t = enableCompass.Get();
    if (!t) return;
    ZelkorController::Fields& c = ZelkorController::State();
    c.useCompassForAntiDrift = t->isOn;
    if (VRCamera* rig = c.vrCamera.Get()) rig->EnableCompass(t->isOn);
}

void VRSetupGUI::OnSetupPressed() {
    if (!setupGO) return;
    const bool shown = !setupGO->ActiveSelf();
    setupGO->SetActive(shown);
    if (shown) {
        InputModeSwitch::ToTouch(tempEventSystem);
        const int current = static_cast<int>(ZelkorController::State().distanceBetweenLens);
        // Distances are compared as whole millimetres, which avoids an exact float comparison:
        // 55.0 and 55.4 both count as 55. The loop stops at the end of the shorter list.
        for (size_t i = 0; i < HMDtoggle.size() && i < lensDistance.size(); ++i)
            if (engine::Toggle* t = HMDtoggle[i].Get())
                if (current == static_cast<int>(lensDistance[i])) t->SetIsOn(true);
    } else {
        InputModeSwitch::ToGaze(tempEventSystem);
    }
}

// A square with a side of 5% of the width, standing on the bottom edge and centred unless shifted.
// On 2000 x 1000 with no shift it starts at (950, 900) and measures 100 x 100.
engine::GuiRect VRSetupGUI::ButtonRect(float w, float h) const {
    return engine::GuiRect(w * 0.5f - w * 0.025f + w * buttonShift, h - w * 0.05f, w * 0.05f,
                           w * 0.05f);
}

void VRSetupGUI::OnGui() {
    if (!RigLive()) return;
    engine::Runtime& rt = GetRuntime();
    engine::Gui& gui = rt.Get<engine::Gui>();
    const float w = static_cast<float>(rt.GetScreen().width);
    const float h = static_cast<float>(rt.GetScreen().height);
    // The divider gives way to the open panel. Its margins follow the width, like the button: on
    // 2000 x 1000 it runs from y = 20 to y = 880, ending 20 pixels above the button.
    if (!Shown(setupGO))
        gui.DrawTexture(
            engine::GuiRect(w * 0.5f - 1.0f, w * 0.01f, 2.0f, h - w * 0.01f - w * 0.06f), lineTex);
    bool pressed = false;
    {
        engine::Gui::StateScope keep(gui);
        gui.skin.label.alignment = engine::TextAnchor::kMiddleCenter;
        pressed = gui.Button(ButtonRect(w, h), setupTex, gui.skin.label);
    }
    // Handled after `keep` has gone out of scope, so the panel and input changes do not run inside
    // the altered GUI state.
    if (pressed) OnSetupPressed();
}

}  // namespace vr
