#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

namespace ride {

// The confetti guest: armed once by the director, its dance clip fires one confetti dance.
class konfetiController : public engine::Component {
  public:
    struct ClassWide {
        bool canKonfeti = false;
    };
    static ClassWide& Shared(engine::Runtime& runtime) { return runtime.ClassState<ClassWide>(); }
    static void Describe(engine::TypeBuilder<konfetiController>& t);

    void OnKonfeti();
    void OffKonfeti();
    void DanceAgain();
    void MakeKonfeti();

    engine::Ref<engine::SceneObject> konfetiObj;
};

}  // namespace ride
