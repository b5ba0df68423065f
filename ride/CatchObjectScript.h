#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace ride {

// Lets a carrier pick an object up and put it back without the object jumping.
class CatchObjectScript : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<CatchObjectScript>& t);

    void Catch();
    void Throw();

    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Transform> targetOldParent;
    engine::Ref<engine::SceneObject> bag;
};

}  // namespace ride
