#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
template <class T>
class TypeBuilder;
class Camera;
class Canvas;
}  // namespace engine

namespace vr {

class VRCamera;

enum class BindType : int32_t { FixedOrientation = 0, FixedInCenter = 1, AlwaysInViewField = 2 };

// Turns a UI panel into a world-space panel in front of the viewer, bound to the head in one of
// three ways, with an overlay camera per eye that draws only the UI layer.
class VR_canvas : public engine::Component {
  public:
    static constexpr int kUiLayer = 1;  // "TransparentFX"
    static constexpr uint32_t kUiCullMask = 2;
    static constexpr const char* kUiCameraPath = "VRCamera/VR_UI_dummyCamera";

    static void Describe(engine::TypeBuilder<VR_canvas>& t);

    BindType bindType = BindType::AlwaysInViewField;
    float scale = 1.0f;
    engine::Ref<engine::SceneObject> parentGO;
    engine::Ref<VRCamera> vrCameraGO;
    std::vector<engine::Ref<engine::Camera>> uiCameras;
    float fieldViewAngle = 30.0f;  // degrees
    bool initialized = false;

    void Init();
    void DeInit();

    void OnEnabled() override;
    void OnFirstRun() override;
    void OnUpdate() override;
    void OnDisabled() override;
    void OnDestroyed() override;

  private:
    void Bind(engine::Canvas& canvas, float distance);
    bool bound_ = false;  // the binding step ran; the follow step needs it
};

}  // namespace vr
