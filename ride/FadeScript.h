#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace ride {

// Covers and clears the view by the alpha of a fade object's own material.
class FadeScript : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<FadeScript>& t);

    void OnCreated() override;
    engine::Sequence FadeIn();
    engine::Sequence FadeOut();

    // The fade object's own material instance; null without a renderer on it.
    engine::Material* Mat() const;

    float timeFadeIn = 1.0f;   // seconds
    float timeFadeOut = 1.0f;  // seconds
    engine::Ref<engine::SceneObject> fadeObj;

  private:
    engine::Sequence Ramp(bool cover);

    engine::Ref<engine::Renderer> matOwner_;
};

}  // namespace ride
