#pragma once

#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/physics/WorldShape.h"

namespace engine {

template <class T>
class TypeBuilder;
class Rigidbody;
class CharacterController;
struct RaycastHit;

// Base of the shapes physics sees. The layer is the owner object's layer; a trigger reports
// entries but blocks nothing. Only colliders of active objects that are enabled take part.
class Collider : public Component {
  public:
    static void Describe(TypeBuilder<Collider>& t);

    bool isTrigger = false;
    Vec3 center{0.0f};  // in the owner's local space

    int Layer() const;
    virtual WorldShape GetWorldShape() const = 0;
    // The rigid body on this object or its nearest ancestor, if any.
    Rigidbody* AttachedRigidbody() const;
    // A collider moves on its own when a rigid body or a character controller carries it;
    // contact entries are reported for pairs where at least one side does.
    bool HasBody() const;
    const Component* Body() const;

    bool Raycast(const Ray& ray, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity()) const;

    void OnCreated() override;
};

}  // namespace engine
