#pragma once

#include <memory>
#include <string>

#include "engine/canvas/BaseInputModule.h"
#include "engine/canvas/PointerEventData.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
class Canvas;
class RectTransform;
class StandaloneInputModule;
class Texture;
class UiImage;
}  // namespace engine

namespace vr {

// Gaze pointer for world-space panels: the screen centre is the pointer. Keeping the gaze on a
// button, toggle or slider fills a radial bar and then presses it; the submit button presses
// at once. Gives way to the standard touch/mouse module whenever that one is enabled.
class VRInputModule : public engine::BaseInputModule {
  public:
    static constexpr const char* kPointerName = "VRpointer";
    static constexpr const char* kProgressBarName = "VRprogressBar";
    static constexpr const char* kSliderHandleName = "Handle";

    static void Describe(engine::TypeBuilder<VRInputModule>& t);

    std::unique_ptr<engine::PointerEventData> lookData;
    engine::Ref<engine::SceneObject> lastActiveButton;
    double lookTimer = 0.0;  // real seconds since start
    float timeToLookPress = 2.0f;
    engine::Ref<engine::UiImage> circleProgressBar;
    std::shared_ptr<const engine::Texture> circleProgressBarSprite;
    std::shared_ptr<const engine::Texture> vrPointerTexture;
    engine::Ref<engine::StandaloneInputModule> sim;
    bool initialized = false;
    std::string submitButtonName = "Fire1";
    engine::Ref<engine::RectTransform> cursor;
    engine::Ref<engine::SceneObject> currentLook;
    engine::Ref<engine::SceneObject> currentPressed;

    void Init();
    void SetProgressBarTexture(std::shared_ptr<const engine::Texture> sprite);
    void SetVRpointerTexture(std::shared_ptr<const engine::Texture> texture);

    void Process() override;
    void OnCreated() override;

    // Whether the gaze may operate the object: a button, or a part of a button, toggle or
    // slider (a slider's handle only counts through its own parent test).
    static bool IsSelectable(const engine::SceneObject& object);

  private:
    bool SimEnabled() const;
    engine::PointerEventData* GetLookPointerEventData();
    void UpdateCursor();
    void SimulatePress();
    bool SendUpdateEventToSelectedObject();
    void ClearSelection();
    void HideProgressBar();
    void CursorStep(engine::Canvas* canvas);
    void GetProgressBar(engine::Canvas* canvas);
    void PlaceProgressBar(engine::SceneObject& look);
    // The screen centre on the rectangle's plane, seen from the gaze's event camera.
    bool ProjectGaze(const engine::RectTransform& rect, engine::Vec3& world) const;
    double Now() const;
};

}  // namespace vr
