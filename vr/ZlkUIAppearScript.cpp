/*
 * Draws a divider and a button over the active stereo view, and opens or closes a menu panel by
 * stepping through its pictures, one for each rendered frame. The button goes through CLoseUIPanel
 * to OpenClose, which reads the panel's own active flag to pick a direction and lets FrameStep set
 * the look of each frame. Input is switched to touch before the panel appears and to gaze before
 * it fades. While the panel is active, OnGui draws nothing.
 */
#include "vr/ZlkUIAppearScript.h"

#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/RawImage.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/Waits.h"
#include "engine/imgui/Gui.h"
#include "engine/render/Texture.h"
#include "vr/InputModeSwitch.h"
#include "vr/VRCamera.h"
#include "vr/ZelkorController.h"

namespace vr {

void ZlkUIAppearScript::Describe(engine::TypeBuilder<ZlkUIAppearScript>& t) {
    t.Field("animationPanel", &ZlkUIAppearScript::animationPanel);
    t.Field("mainUIgo", &ZlkUIAppearScript::mainUIgo);
    t.Field("alphaPanel", &ZlkUIAppearScript::alphaPanel);
    t.Field("lineTex", &ZlkUIAppearScript::lineTex);
    t.Field("setupTex", &ZlkUIAppearScript::setupTex);
    t.Method("CLoseUIPanel", &ZlkUIAppearScript::CLoseUIPanel);
    t.Method("OpenClose", &ZlkUIAppearScript::OpenClose);
}

void ZlkUIAppearScript::FrameStep(int k, int n) {
    engine::RawImage* panel = mainUIgo.Get();
    if (panel && k >= 0 && k < static_cast<int>(animationPanel.size()))
        panel->texture = animationPanel[static_cast<size_t>(k)];
    // Dividing by n - 1 makes the last frame land exactly on 1: with 21 frames, frame 10 gives
    // 0.5. A single frame counts as finished, which also avoids a division by zero.
    const float colourAt = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 1.0f;
    if (panel)
        panel->color =
            engine::Math::Lerp(engine::Color(0, 0, 0, 0), engine::Color(0, 0, 0, 0.75f), colourAt);
    // The contents come in over the last frames after the tenth; short animations (11 frames
    // or fewer) have no such stretch and fade the contents with the whole animation.
    const float contentsAt =
        n > 11 ? static_cast<float>(k - 10) / static_cast<float>(n - 11) : colourAt;
    if (engine::CanvasGroup* group = alphaPanel.Get()) {
        // With 21 frames, frame 5 gives -0.5, which the clamp holds at alpha 0, and frame 15 gives
        // alpha 0.5 at scale 1.15.
        group->alpha = engine::Math::Clamp01(contentsAt);
        const float s = engine::Math::Lerp(1.3f, 1.0f, contentsAt);
        group->GetTransform().SetLocalScale(engine::Vec3(s));
    }
}

engine::Sequence ZlkUIAppearScript::OpenClose() {
    engine::RawImage* panel = mainUIgo.Get();
    if (!panel) co_return;
    engine::Ref<engine::SceneObject> panelObject(&panel->Owner());
    const int n = static_cast<int>(animationPanel.size());
    if (!panelObject->ActiveSelf()) {
        InputModeSwitch::ToTouch(tempEventSystem);
        // Activated before the first FrameStep, so the opening is visible from frame 0. With no
        // pictures the loop is skipped and the panel simply appears.
        panelObject->SetActive(true);
        for (int k = 0; k < n; ++k) {
            FrameStep(k, n);
            co_await engine::EndOfFrame{};
        }
    } else {
        InputModeSwitch::ToGaze(tempEventSystem);
        for (int k = n - 1; k >= 0; --k) {
            FrameStep(k, n);
            co_await engine::EndOfFrame{};
        }
        // Hidden only after the backward run has reached frame 0, or the fade would not be seen.
        // The object may have gone during the waits, so the reference is tested again.
        if (panelObject) panelObject->SetActive(false);
    }
}

void ZlkUIAppearScript::CLoseUIPanel() { StartSequence(OpenClose()); }

void ZlkUIAppearScript::OnGui() {
    VRCamera* rig = ZelkorController::State().vrCamera.Get();
    if (!rig || !rig->Owner().ActiveInHierarchy()) return;
    engine::RawImage* panel = mainUIgo.Get();
    if (panel && panel->Owner().ActiveSelf()) return;
    engine::Runtime& rt = GetRuntime();
    engine::Gui& gui = rt.Get<engine::Gui>();
    const float w = static_cast<float>(rt.GetScreen().width);
    const float h = static_cast<float>(rt.GetScreen().height);
    // On a 1000 by 500 screen the line runs from y 10 to 410, and the button below it covers y 420
    // to 500.
    gui.DrawTexture(engine::GuiRect(w * 0.5f - 1.0f, w * 0.01f, 2.0f, h - w * 0.01f - w * 0.09f),
                    lineTex);
    bool pressed = false;
    {
        engine::Gui::StateScope keep(gui);
        gui.skin.label.alignment = engine::TextAnchor::kMiddleCenter;
        pressed =
            gui.Button(engine::GuiRect(w * 0.5f - w * 0.04f, h - w * 0.08f, w * 0.08f, w * 0.08f),
                       setupTex, gui.skin.label);
    }
    if (pressed) CLoseUIPanel();
}

}  // namespace vr
