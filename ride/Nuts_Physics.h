#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

namespace ride {

// Sends the nuts cup and its candy flying on cue.
class Nuts_Physics : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<Nuts_Physics>& t);

    void Init_CupFly();
    void InitNuts() {}
    void Init_Fall() {}

    engine::Ref<engine::SceneObject> cup;
    engine::Ref<engine::SceneObject> candy;
};

}  // namespace ride
