#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace vr {

// A marker riding on the head that shows itself, and points at its target, while the target
// is nearer than `maxDistance`.
class VR_UIpointer : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<VR_UIpointer>& t);

    engine::Ref<engine::SceneObject> target;
    float maxDistance = 5.0f;
    engine::Ref<engine::Transform> vrCameraHead;
    engine::Ref<engine::SceneObject> aimUI;
    engine::Ref<engine::SceneObject> arrowUI;
    bool visible = false;

    void OnFirstRun() override;
    void OnLateUpdate() override;

  private:
    void SetRenderersEnabled(bool on);
};

}  // namespace vr
