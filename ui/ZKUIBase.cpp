/*
 * Runs the menu overlay: a single instance that survives scene loads, fades the menu in and out
 * frame by frame, and draws a line and a setup button while the menu is closed. The instance sits
 * in the runtime's class state, claimed in OnCreated and released in OnDestroyed. A press starts
 * OpenOrClose, which takes its direction from MenuRoot's active flag and calls ApplyAnimationStep
 * once per frame. The canvas controller is reached only through its registered type name and
 * method names, so this code does not depend on its class.
 */
#include "ui/ZKUIBase.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Waits.h"
#include "engine/imgui/Gui.h"
#include "ui/ZKUIUserPanel.h"

namespace ui {

namespace {

struct ZKUIBaseState {
    engine::Ref<ZKUIBase> instance;
};

ZKUIBaseState& State() { return engine::Runtime::Current().ClassState<ZKUIBaseState>(); }

}  // namespace

void ZKUIBase::Describe(engine::TypeBuilder<ZKUIBase>& t) {
    t.Field("MenuRoot", &ZKUIBase::MenuRoot);
    t.Field("SettingsPanel", &ZKUIBase::SettingsPanel);
    t.Field("AccountPanel", &ZKUIBase::AccountPanel);
    t.Field("mainUIgo", &ZKUIBase::mainUIgo);
    t.Field("alphaPanel", &ZKUIBase::alphaPanel);
    t.Field("AnimationFrames", &ZKUIBase::AnimationFrames);
    t.Field("SetupTex", &ZKUIBase::SetupTex);
    t.Field("lineTex", &ZKUIBase::lineTex);
    t.Field("vrUIController", &ZKUIBase::vrUIController);
    t.Field("AppVersionText", &ZKUIBase::AppVersionText);
    t.Method("Init", &ZKUIBase::Init);
    t.Method("CheckEventSystem", &ZKUIBase::CheckEventSystem);
    t.Method("OnCloseUpwardButtonclick", &ZKUIBase::OnCloseUpwardButtonclick);
    t.Method("CloseUIPanel", &ZKUIBase::CloseUIPanel);
    t.Method("OnSettinsToggleClick", &ZKUIBase::OnSettinsToggleClick);
    t.Method("OnAccountToggleClick", &ZKUIBase::OnAccountToggleClick);
}

// Unlike State(), this asks with CurrentOrNull, so a caller gets null both when no runtime is
// current and when no overlay exists.
ZKUIBase* ZKUIBase::Instance() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    return rt ? rt->ClassState<ZKUIBaseState>().instance.Get() : nullptr;
}

void ZKUIBase::OnCreated() {
    ZKUIBaseState& s = State();
    // A component that fails to claim the place stops here: it is not marked to survive loads and
    // does not run Init.
    if (!engine::SingleInstance::Claim(s.instance, *this)) return;
    Owner().SetSurvivesLoads(true);
    // A low value is only logged here; the field keeps it, and Frames() raises it at each use.
    if (AnimationFrames < kMinAnimationFrames)
        GetRuntime().GetLog().Error("ZKUIBase on '" + Owner().Name() + "': AnimationFrames is " +
                                    std::to_string(AnimationFrames) + ", it must be at least " +
                                    std::to_string(kMinAnimationFrames) + "; " +
                                    std::to_string(kMinAnimationFrames) + " are used");
    Init();
}

void ZKUIBase::OnDestroyed() {
    if (engine::Runtime* rt = engine::Runtime::CurrentOrNull()) {
        auto& s = rt->ClassState<ZKUIBaseState>();
        // Only the holder clears the entry, so destroying a duplicate does not unregister the real
        // overlay.
        if (s.instance.Get() == this) s.instance.Reset();
    }
}

void ZKUIBase::Init() {
    CheckEventSystem();
    if (engine::Text* t = AppVersionText.Get()) {
        const engine::Application& app = GetRuntime().App();
        t->text = app.ProductName() + "v" + app.Version();
    }
}

void ZKUIBase::CheckEventSystem() {
    // A controller that is already known makes this a cheap return, which is why OpenOrClose can
    // call it on every toggle. Once the reference is empty, the search and the controller's Init
    // run again.
    if (vrUIController) return;
    for (engine::Component* c : GetRuntime().FindObjectsOfType<engine::Component>(true)) {
        // By the registry's name: Component::TypeName() hands back a view of a temporary.
        if (c->Type() && c->Type()->name == kCanvasControllerType) {
            vrUIController = c;
            c->Call("Init");
            return;
        }
    }
}

void ZKUIBase::SetControllerState(bool open) {
    if (engine::Component* c = vrUIController.Get()) c->Call("SetEventSystemState", open);
}

// ApplyAnimationStep divides by n - 1 and n - 11, so kMinAnimationFrames must be at least 12.
int ZKUIBase::Frames() const { return std::max(AnimationFrames, kMinAnimationFrames); }

bool ZKUIBase::IsOpen() const {
    engine::SceneObject* root = MenuRoot.Get();
    return root && root->ActiveSelf();
}

// Sets the look for step k of 0 to n - 1. The backdrop darkens over all steps, while the panel
// stays at alpha 0 and scale 1.3 up to step 10 and then reaches alpha 1 and scale 1 at the last.
// With n = 31, step 20 gives a backdrop alpha of 0.75 * 20/30 = 0.5, a fade of 10/20 = 0.5 and a
// scale of 1.15.
void ZKUIBase::ApplyAnimationStep(int k) {
    const int n = Frames();
    const float t = std::clamp(static_cast<float>(k) / static_cast<float>(n - 1), 0.0f, 1.0f);
    if (engine::UiImage* backdrop = mainUIgo.Get())
        backdrop->color = engine::Color(0.0f, 0.0f, 0.0f, 0.75f * t);
    const float fade = static_cast<float>(k - 10) / static_cast<float>(n - 11);
    if (engine::CanvasGroup* panel = alphaPanel.Get()) {
        panel->alpha = std::max(fade, 0.0f);
        const float s = 1.3f + (1.0f - 1.3f) * std::clamp(fade, 0.0f, 1.0f);
        panel->GetTransform().SetLocalScale(engine::Vec3(s, s, s));
    }
}

engine::Sequence ZKUIBase::OpenOrClose() {
    CheckEventSystem();
    const int n = Frames();
    if (IsOpen()) {
        // Plays the opening steps backwards, ending at step 0 with backdrop and panel fully
        // transparent.
        for (int k = n - 1; k >= 0; --k) {
            ApplyAnimationStep(k);
            engine::EndOfFrame frameEnd;
            co_await frameEnd;
        }
        // Done after the last step, because hiding the root earlier would cut off the fade. IsOpen
        // reads this flag, so the setup button stays away until the fade is over.
        if (engine::SceneObject* root = MenuRoot.Get()) root->SetActive(false);
        SetControllerState(false);
    } else {
        // The root must be active before the steps run for the fade to be seen; from here on
        // IsOpen is true and OnGui draws nothing.
        if (engine::SceneObject* root = MenuRoot.Get()) root->SetActive(true);
        SetControllerState(true);
        for (int k = 0; k < n; ++k) {
            ApplyAnimationStep(k);
            engine::EndOfFrame frameEnd;
            co_await frameEnd;
        }
    }
}

// Both handlers start the same toggle: whether it opens or closes depends on IsOpen when the
// sequence runs, not on which one was called.
void ZKUIBase::OnCloseUpwardButtonclick() { StartSequence(OpenOrClose()); }
void ZKUIBase::CloseUIPanel() { StartSequence(OpenOrClose()); }

// This and OnAccountToggleClick mirror each other, so choosing one panel hides the other.
void ZKUIBase::OnSettinsToggleClick() {
    if (engine::SceneObject* p = SettingsPanel.Get()) p->SetActive(true);
    if (engine::SceneObject* p = AccountPanel.Get()) p->SetActive(false);
}

void ZKUIBase::OnAccountToggleClick() {
    if (engine::SceneObject* p = AccountPanel.Get()) p->SetActive(true);
    if (engine::SceneObject* p = SettingsPanel.Get()) p->SetActive(false);
}

// A square centred at the bottom edge, with both sides taken from the width. On a 1000 by 600
// screen it starts at x 460, y 520 and measures 80 by 80.
engine::GuiRect ZKUIBase::ButtonRect(float w, float h) {
    return engine::GuiRect(w * 0.5f - w * 0.04f, h - w * 0.08f, w * 0.08f, w * 0.08f);
}

void ZKUIBase::OnGui() {
    if (IsOpen()) return;
    engine::Runtime& rt = GetRuntime();
    engine::Gui& gui = rt.Get<engine::Gui>();
    const float w = static_cast<float>(rt.GetScreen().width);
    const float h = static_cast<float>(rt.GetScreen().height);
    gui.DrawTexture(engine::GuiRect(w * 0.5f - 1.0f, w * 0.01f, 2.0f, h - w * 0.01f - w * 0.09f),
                    lineTex);
    engine::Gui::StateScope keep(gui);
    gui.skin.label.alignment = engine::TextAnchor::kMiddleCenter;
    if (gui.Button(ButtonRect(w, h), SetupTex, gui.skin.label)) {
        // The button is drawn only while the menu is closed, so a press here opens it. The user
        // panel is started along with it if one exists.
        StartSequence(OpenOrClose());
        if (ZKUIUserPanel* panel = ZKUIUserPanel::Instance()) panel->StartPanel();
    }
}

}  // namespace ui
