#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace ride {

// The hint that leads the gaze to the next key object: follows the head, shows itself while the
// target is near and not looked at, aims at it and turns an arrow towards it.
class Local_VR_UIpointer : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<Local_VR_UIpointer>& t);

    void OnFirstRun() override;
    void OnLateUpdate() override;

    engine::Ref<engine::SceneObject> target;
    bool enableArrow = false;
    float maxDistance = 5.0f;
    engine::Ref<engine::Transform> vrCameraHead;
    engine::Ref<engine::SceneObject> aimUI;
    engine::Ref<engine::SceneObject> arrowUI;
    bool visible = false;

  private:
    void SetRenderers(bool on);
    engine::Transform* FindHead() const;
};

}  // namespace ride
