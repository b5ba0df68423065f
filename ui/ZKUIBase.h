#pragma once

#include <memory>

#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"
#include "engine/imgui/GuiTypes.h"
#include "engine/render/Texture.h"

namespace ui {

// The flat menu overlay: a centre line and an open button while closed; an animated panel
// with the settings and account tabs while open. One per run; it survives scene loads.
class ZKUIBase : public engine::Component {
  public:
    // Below this the panel's fade divides by zero or less.
    static constexpr int kMinAnimationFrames = 12;
    // The type name of the rig's canvas controller, found by name so scenes without one work.
    static constexpr const char* kCanvasControllerType = "VR_canvasUIcontroller";

    static void Describe(engine::TypeBuilder<ZKUIBase>& t);
    static ZKUIBase* Instance();

    engine::Ref<engine::SceneObject> MenuRoot;
    engine::Ref<engine::SceneObject> SettingsPanel;
    engine::Ref<engine::SceneObject> AccountPanel;
    engine::Ref<engine::UiImage> mainUIgo;
    engine::Ref<engine::CanvasGroup> alphaPanel;
    int AnimationFrames = 20;
    std::shared_ptr<const engine::Texture> SetupTex;
    std::shared_ptr<const engine::Texture> lineTex;
    engine::Ref<engine::Component> vrUIController;
    engine::Ref<engine::Text> AppVersionText;

    void Init();
    void CheckEventSystem();
    void OnCloseUpwardButtonclick();
    void CloseUIPanel();
    void OnSettinsToggleClick();
    void OnAccountToggleClick();

    // The frame count the animation uses (AnimationFrames, or the minimum when it is too small).
    int Frames() const;
    void ApplyAnimationStep(int k);
    engine::Sequence OpenOrClose();
    bool IsOpen() const;
    // Where the open button is drawn on a screen of w x h pixels (origin top-left).
    static engine::GuiRect ButtonRect(float w, float h);

    void OnCreated() override;
    void OnGui() override;
    void OnDestroyed() override;

  private:
    void SetControllerState(bool open);
};

}  // namespace ui
