#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
class Camera;
class EventSystem;
class Texture;
}  // namespace engine

namespace vr {

// On the rig root: gives the scene an event system with the gaze module, binds the world-space
// canvases to the rig's UI camera, and swaps gaze and touch input as the menu opens and closes.
class VR_canvasUIcontroller : public engine::Component {
  public:
    static constexpr const char* kEventSystemResource = "ZelkorResources/EventSystem";
    static constexpr const char* kUiCameraPath = "VRCamera/VR_UI_dummyCamera";

    static void Describe(engine::TypeBuilder<VR_canvasUIcontroller>& t);

    engine::Ref<engine::Camera> UI_dummyCamera;
    float lookToPressTime = 2.0f;
    std::shared_ptr<const engine::Texture> defaultProgressBarTex;
    std::shared_ptr<const engine::Texture> defaultPointerTex;
    engine::Ref<engine::EventSystem> sceneEventSystem;

    void Init();
    void CheckEventSystem();
    void UpdatesSceneCanvases();
    void SetEventSystemState(bool isUIOpened);

    void OnFirstRun() override;

  private:
    // The menu framework lives in a layer above this one, so it is found by its type name.
    bool MenuFrameworkPresent() const;
};

}  // namespace vr
