#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
class Camera;
}  // namespace engine

namespace vr {

// Places one eye's viewport: its half of the screen, or a square under its lens when the
// viewer's lens distance is known.
class ChangeCameraEye : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<ChangeCameraEye>& t);

    float lastScreenWidth = 0;
    float lastLensDist = 0;
    float initCameraRectXmin = 0;
    float initSidePosition = 0;
    engine::Ref<engine::Camera> camera;

    void OnFirstRun() override;
    void OnUpdate() override;
    // Sits beside the lens step on an eye but never touches the picture.
    bool WantsRenderImage() const override { return false; }
    void Layout();
};

}  // namespace vr
