#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere; its radius grows with the largest of the owner's scale axes.
class SphereCollider : public Collider {
  public:
    static void Describe(TypeBuilder<SphereCollider>& t);

    float radius = 0.5f;

    WorldShape GetWorldShape() const override;
};

}  // namespace engine
