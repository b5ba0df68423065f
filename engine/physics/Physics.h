#pragma once

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/core/Ref.h"
#include "engine/physics/WorldShape.h"

namespace engine {

class Runtime;
class Collider;
class Component;
class Rigidbody;
class SceneObject;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
};

// What one side of a touch learns: `collider` is its own, `other` the one it touched and
// `gameObject` the other's owner. `normal` points from the other towards this side.
struct Collision {
    Collider* collider = nullptr;
    Collider* other = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    SceneObject* gameObject = nullptr;
};

// Scene physics of one run. Each frame, in the contacts phase, rigid bodies advance and then
// every pair of colliders is checked for touches that began since the last frame; poses set by
// code or clips in the previous frame count.
//
// Which pairs report: those where at least one side moves on its own (a rigid body on its
// object or an ancestor, or a character controller), so static scenery never reports against
// itself. A pair with a trigger sends OnTriggerEnter(other collider) to the components of
// both objects; a solid pair sends OnCollisionEnter to both. Each touch reports once when it
// begins; it reports again after the two have parted (by more than the contact offset).
class Physics {
  public:
    static constexpr float kContactOffset = 0.01f;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    explicit Physics(Runtime& runtime);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // On the current run's physics; false without a run.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask mask = {});
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, LayerMask mask = {});

    // The nearest hit among enabled colliders of active objects on a layer in the mask. The
    // direction need not be unit length; a zero or non-finite one hits nothing.
    bool CastRay(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask mask = {}) const;

    Vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;

    void Register(Collider& collider);
    void Register(Rigidbody& body);
    // Enabled colliders of active objects, in creation order.
    std::vector<Collider*> ActiveColliders() const;
    // The same into `out` (cleared first), whose room the caller keeps.
    void ActiveColliders(std::vector<Collider*>& out) const;

    // One frame's work: bodies, then contact entries. Runs from the frame hook.
    void Step(float deltaSeconds);
    void SimulateBodies(float deltaSeconds);
    void DetectContacts();
    size_t TouchingPairCount() const { return touching_.size(); }

    // Pushes `shape` (owned by `self`) out of the solid colliders it overlaps, skipping those
    // of `self`'s own body. Returns the total correction; `normals` receives each push.
    Vec3 ResolveOverlaps(const Collider& self, WorldShape& shape, std::vector<Vec3>* normals);

  private:
    struct PairEvent {
        Ref<Collider> a;
        Ref<Collider> b;
        Vec3 point;
        Vec3 normal;  // from b towards a
    };
    struct ContactEntry {
        Collider* collider;
        WorldShape shape;
        Vec3 lo, hi;
        const Component* body;
    };
    using Pair = std::pair<uint64_t, uint64_t>;
    void Prune();
    void Deliver(const PairEvent& event);

    Runtime& runtime_;
    int hook_ = 0;
    mutable std::vector<Ref<Collider>> colliders_;
    std::vector<Ref<Rigidbody>> bodies_;
    std::vector<Pair> touching_;  // sorted
    // Kept between frames so a steady frame allocates nothing.
    std::vector<Pair> touchingNow_;
    std::vector<ContactEntry> entries_;
    std::vector<PairEvent> events_;
    std::vector<Collider*> active_;
    std::vector<Ref<Rigidbody>> bodiesWalk_;
};

}  // namespace engine
