#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace ride {

// A white sphere round the viewer whose tint rises quickly to half opacity.
class WhiteSphere : public engine::Component {
  public:
    static constexpr float kMaxTint = 0.5f;
    static void Describe(engine::TypeBuilder<WhiteSphere>& t);

    void OnCreated() override;
    void OnUpdate() override;
    void OnSphere();
    void OffSphere();

    engine::Material* WhiteMat() const;

    engine::Ref<engine::SceneObject> whiteSphere;
    bool needUpdate = false;
    float speed = 12.0f;  // alpha per second

  private:
    engine::Ref<engine::Renderer> matOwner_;
};

}  // namespace ride
