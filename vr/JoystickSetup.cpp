/*
 * Runs a queue of joystick captures, one entry at a time. SetControl fills four parallel vectors
 * and StartSetup shows the first entry. OnUpdate then polls ZelkorInput until it reports a
 * capture, shows the check mark and schedules NextControl, which moves to the next entry or
 * destroys the owner object. The `scanning` flag separates polling from waiting, and
 * `currentControl` indexes all four vectors. Controls have to be queued before StartSetup, because
 * an empty queue closes the screen at once.
 */
#include "vr/JoystickSetup.h"

#include "engine/canvas/Canvas.h"
#include "engine/canvas/RawImage.h"
#include "engine/canvas/Text.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Texture.h"

namespace vr {

void JoystickSetup::Describe(engine::TypeBuilder<JoystickSetup>& t) {
    t.Field("pressKeyTex", &JoystickSetup::pressKeyTex);
    t.Field("moveJoysctickTex", &JoystickSetup::moveJoysctickTex);
    t.Field("picture", &JoystickSetup::picture);
    t.Field("desc", &JoystickSetup::desc);
    t.Field("title", &JoystickSetup::title);
    t.Field("checkMark", &JoystickSetup::checkMark);
    t.Field("initialized", &JoystickSetup::initialized);
    t.Field("scanning", &JoystickSetup::scanning);
    t.Field("currentControl", &JoystickSetup::currentControl);
    t.Method("ClearControls", &JoystickSetup::ClearControls);
    t.Method("SetTitle", &JoystickSetup::SetTitle);
    t.Method("StartSetup", &JoystickSetup::StartSetup);
    t.Method("Cancel", &JoystickSetup::Cancel);
    t.Method("NextControl", &JoystickSetup::NextControl);
}

// Queue, ClearControls and StartSetup call this as well as OnFirstRun. Whichever comes first
// empties the vectors, and the flag turns later calls into no-ops, so entries queued before the
// first run are not wiped by it.
void JoystickSetup::Initialize() {
    if (initialized) return;
    typeOfControl.clear();
    controlNumToSetup.clear();
    controlDescription.clear();
    textures.clear();
    SetCanvasShown(false);
    SetCheckMarkAlpha(0.0f);
    initialized = true;
}

void JoystickSetup::OnFirstRun() { Initialize(); }

void JoystickSetup::SetCanvasShown(bool shown) {
    if (auto* canvas = GetComponent<engine::Canvas>()) canvas->SetEnabled(shown);
}

void JoystickSetup::SetCheckMarkAlpha(float alpha) {
    if (engine::RawImage* mark = checkMark.Get()) mark->color = engine::Color(1, 1, 1, alpha);
}

void JoystickSetup::Queue(int32_t type, int32_t number, const std::string& description,
                          std::shared_ptr<const engine::Texture> texture) {
    Initialize();
    // Without a picture of its own, a button entry gets pressKeyTex and an axis entry of any kind
    // gets moveJoysctickTex.
    if (!texture) texture = type == kButton ? pressKeyTex : moveJoysctickTex;
    // The four vectors must grow together, since one index reads them all; a push to only some
    // would pair later entries with the wrong text or picture.
    typeOfControl.push_back(type);
    controlNumToSetup.push_back(number);
    controlDescription.push_back(description);
    textures.push_back(std::move(texture));
}

void JoystickSetup::SetControl(ZelkorInput::Axis axis, const std::string& description,
                               std::shared_ptr<const engine::Texture> texture) {
    Queue(kAxisAny, static_cast<int32_t>(axis), description, std::move(texture));
}

void JoystickSetup::SetControl(ZelkorInput::Axis axis, bool forward, const std::string& description,
                               std::shared_ptr<const engine::Texture> texture) {
    // The direction is folded into the type code here, and OnUpdate turns it back into the bool
    // that ScanAndSetupAxisDir takes.
    Queue(forward ? kAxisForward : kAxisBackward, static_cast<int32_t>(axis), description,
          std::move(texture));
}

void JoystickSetup::SetControl(ZelkorInput::Button button, const std::string& description,
                               std::shared_ptr<const engine::Texture> texture) {
    Queue(kButton, static_cast<int32_t>(button), description, std::move(texture));
}

void JoystickSetup::ClearControls() {
    Initialize();
    typeOfControl.clear();
    controlNumToSetup.clear();
    controlDescription.clear();
    textures.clear();
}

void JoystickSetup::SetTitle(const std::string& text) {
    if (engine::Text* t = title.Get()) t->text = text;
}

void JoystickSetup::ShowEntry(size_t k) {
    if (k >= typeOfControl.size()) return;
    if (engine::RawImage* p = picture.Get()) p->texture = textures[k];
    if (engine::Text* d = desc.Get()) d->text = controlDescription[k];
}

void JoystickSetup::StartSetup() {
    Initialize();
    currentControl = 0;
    if (typeOfControl.empty()) {
        // Nothing queued: nothing to show or wait for.
        GetRuntime().GetLog().Warning("JoystickSetup: no controls to set up; screen closed");
        scanning = false;
        GetRuntime().Destroy(Owner());
        return;
    }
    scanning = true;
    SetCanvasShown(true);
    ShowEntry(0);
}

void JoystickSetup::OnUpdate() {
    if (!scanning) return;
    const size_t k = static_cast<size_t>(currentControl);
    // An index outside the queue ends the scan before any vector is read with it.
    if (currentControl < 0 || k >= typeOfControl.size()) {
        scanning = false;
        return;
    }
    const int32_t n = controlNumToSetup[k];
    int32_t got = -1;
    switch (typeOfControl[k]) {
        case kAxisAny:
            got = ZelkorInput::ScanAndSetupAxis(static_cast<ZelkorInput::Axis>(n));
            break;
        case kButton:
            got = ZelkorInput::ScanAndSetupButton(static_cast<ZelkorInput::Button>(n));
            break;
        case kAxisForward:
            got = ZelkorInput::ScanAndSetupAxisDir(static_cast<ZelkorInput::Axis>(n), true);
            break;
        case kAxisBackward:
            got = ZelkorInput::ScanAndSetupAxisDir(static_cast<ZelkorInput::Axis>(n), false);
            break;
        default:
            break;
    }
    // -1 means nothing was captured in this frame, so the same entry is polled again on the next
    // one.
    if (got == -1) return;
    SetCheckMarkAlpha(1.0f);
    // Polling stops while the check mark shows. The index has not moved yet, so a control still
    // held would otherwise capture the same entry again and schedule a second NextControl, which
    // would skip an entry.
    scanning = false;
    Invoke("NextControl", kCheckMarkSeconds);
}

void JoystickSetup::NextControl() {
    scanning = true;
    SetCheckMarkAlpha(0.0f);
    ++currentControl;
    // With three entries queued, the step after the third capture raises the index from 2 to 3; 3
    // < 3 fails, so the screen closes.
    if (static_cast<size_t>(currentControl) < typeOfControl.size()) {
        ShowEntry(static_cast<size_t>(currentControl));
    } else {
        scanning = false;
        GetRuntime().Destroy(Owner());
    }
}

void JoystickSetup::Cancel() {
    scanning = false;
    // A capture may have scheduled NextControl already; dropping it keeps that step from turning
    // scanning back on after the cancel.
    CancelInvoke("NextControl");
    GetRuntime().GetLog().Info("JoystickSetup: cancelled at control " +
                               std::to_string(currentControl) + "; the captures made so far stay");
    GetRuntime().Destroy(Owner());
}

}  // namespace vr
