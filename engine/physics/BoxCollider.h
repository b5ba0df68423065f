#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// An oriented box: follows the owner's rotation and scale.
class BoxCollider : public Collider {
  public:
    static void Describe(TypeBuilder<BoxCollider>& t);

    Vec3 size{1.0f};  // in the owner's local space

    WorldShape GetWorldShape() const override;
};

}  // namespace engine
