/*
 * Gives colliders their link to the physics world and to whatever body carries them. A collider
 * registers itself on creation, and physics later asks for its layer, body and world shape. Body
 * is the identity by which physics tells whether two colliders belong together.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeQueries.h"

namespace engine {

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger);
    t.Field("center", &Collider::center);
}

int Collider::Layer() const { return Owner().Layer(); }

Rigidbody* Collider::AttachedRigidbody() const { return Owner().GetComponentInParent<Rigidbody>(); }

// A controller is its own body, even below a rigid body. Other colliders prefer a rigid body on
// their object or above, then a controller on the same object.
const Component* Collider::Body() const {
    if (auto* cc = dynamic_cast<const CharacterController*>(this)) return cc;
    if (Rigidbody* rb = AttachedRigidbody()) return rb;
    return Owner().GetComponent<CharacterController>();
}

bool Collider::HasBody() const { return Body() != nullptr; }

// Tests this shape alone, without regard to trigger, layer or enabled state. The hit is written
// only on success.
bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    const float len = glm::length(ray.direction);
    if (!(len > 0.0f) || !std::isfinite(len) || !(maxDistance >= 0.0f)) return false;
    // With a unit direction the distance is in world units, however long the caller's direction
    // was.
    const Ray unit{ray.origin, ray.direction / len};
    float distance = 0.0f;
    Vec3 normal(0.0f);
    if (!ShapeQueries::Raycast(GetWorldShape(), unit, maxDistance, distance, normal)) return false;
    hit.collider = const_cast<Collider*>(this);
    hit.distance = distance;
    hit.point = unit.GetPoint(distance);
    hit.normal = normal;
    return true;
}

// Disabled colliders register too; physics filters them when it gathers the active ones.
void Collider::OnCreated() { GetRuntime().Get<Physics>().Register(*this); }

}  // namespace engine
