/*
 * Keeps the lists of colliders and rigid bodies and runs the physics step from the contacts frame
 * hook. A step drops dead references, moves the bodies while pushing them out of what they hit,
 * then compares touching pairs with those of the previous step and reports the new ones. Ray casts
 * and character moves use the same active collider list but can be called outside the step. Shapes
 * are recomputed from transforms, so a position change takes effect at the next query.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeQueries.h"

namespace engine {

namespace {

constexpr float kSlop = 1e-5f;  // overlaps below this are left alone
// Leaving one collider can push a shape into another, so resolution repeats, up to this limit.
constexpr int kResolvePasses = 4;
constexpr int kMaxSubsteps = 16;

void Translate(WorldShape& s, const Vec3& d) {
    s.center += d;
    s.segmentA += d;
    s.segmentB += d;
}

// Boxes that share just a face count as overlapping, because the comparisons include equality.
bool BoundsOverlap(const Vec3& alo, const Vec3& ahi, const Vec3& blo, const Vec3& bhi) {
    return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y && alo.z <= bhi.z &&
           blo.z <= ahi.z;
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Half the thickness of the shape at its thinnest, from which the sub-step length is derived.
float SmallestExtent(const WorldShape& s) {
    if (s.Rounded()) return s.radius;
    return std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
}

// Null means the collider cannot be pushed: it has no rigid body, or one that is kinematic or
// inactive. Callers treat that as an inverse mass of 0.
Rigidbody* DynamicBody(const Collider& c) {
    Rigidbody* rb = c.AttachedRigidbody();
    return rb && !rb->isKinematic && rb->IsActiveAndEnabled() ? rb : nullptr;
}

}  // namespace

Physics::Physics(Runtime& runtime) : runtime_(runtime) {
    hook_ =
        runtime_.AddFrameHook(FramePhase::Contacts, [this] { Step(runtime_.GetTime().deltaTime); });
}

Physics::~Physics() { runtime_.RemoveFrameHook(hook_); }

// Reports no hit when there is no current runtime.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask) {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt && rt->Get<Physics>().CastRay(ray, hit, maxDistance, mask);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask) {
    return Raycast(Ray{origin, direction}, hit, maxDistance, mask);
}

// Registering twice has no effect. New entries go to the end, and that order settles ties in
// CastRay.
void Physics::Register(Collider& collider) {
    for (const auto& c : colliders_)
        if (c.Get() == &collider) return;
    colliders_.emplace_back(collider);
}

void Physics::Register(Rigidbody& body) {
    for (const auto& b : bodies_)
        if (b.Get() == &body) return;
    bodies_.emplace_back(body);
}

void Physics::Prune() {
    std::erase_if(colliders_, [](const Ref<Collider>& c) { return c.Empty(); });
    std::erase_if(bodies_, [](const Ref<Rigidbody>& b) { return b.Empty(); });
}

std::vector<Collider*> Physics::ActiveColliders() const {
    std::vector<Collider*> out;
    ActiveColliders(out);
    return out;
}

// Fills a buffer the caller can reuse between steps. The pointers are raw, so they hold only while
// no collider is destroyed.
void Physics::ActiveColliders(std::vector<Collider*>& out) const {
    out.clear();
    out.reserve(colliders_.size());
    for (const auto& ref : colliders_) {
        Collider* c = ref.Get();
        if (c && !c->DestroyPending() && !c->Owner().DestroyPending() && c->IsActiveAndEnabled())
            out.push_back(c);
    }
}

bool Physics::CastRay(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask) const {
    const float len = glm::length(ray.direction);
    // The negated comparisons turn away NaN as well as zero directions and negative distances.
    if (!(len > 0.0f) || !std::isfinite(len) || !Finite(ray.origin) || !(maxDistance >= 0.0f))
        return false;
    const Ray unit{ray.origin, ray.direction / len};
    bool found = false;
    float best = maxDistance;
    for (Collider* c : ActiveColliders()) {
        if (!mask.Contains(c->Layer())) continue;
        if (c->isTrigger && !queriesHitTriggers) continue;
        float distance = 0.0f;
        Vec3 normal(0.0f);
        // Passing the best distance so far as the limit lets later shapes be rejected once they
        // lie farther away.
        if (!ShapeQueries::Raycast(c->GetWorldShape(), unit, best, distance, normal)) continue;
        // Ties go to the collider made first.
        if (found && distance >= hit.distance) continue;
        found = true;
        best = distance;
        hit.collider = c;
        hit.distance = distance;
        hit.point = unit.GetPoint(distance);
        hit.normal = normal;
    }
    return found;
}

// Contacts are detected after the bodies have moved, so they describe the final positions of this
// step.
void Physics::Step(float deltaSeconds) {
    Prune();
    SimulateBodies(deltaSeconds);
    DetectContacts();
}

// Shifts the caller's shape and returns the sum of the pushes; applying it to a transform is left
// to the caller. In a corner, one pass can add a push from each wall. A surface met in several
// passes can appear in normals more than once.
Vec3 Physics::ResolveOverlaps(const Collider& self, WorldShape& shape, std::vector<Vec3>* normals) {
    const Component* ownBody = self.Body();
    Vec3 total(0.0f);
    const std::vector<Collider*> others = ActiveColliders();
    for (int pass = 0; pass < kResolvePasses; ++pass) {
        bool moved = false;
        for (Collider* other : others) {
            if (other == &self || other->isTrigger || &other->Owner() == &self.Owner()) continue;
            // The null test matters: two colliders without a body both give null and would
            // otherwise pass for parts of the same one.
            if (ownBody && other->Body() == ownBody) continue;
            ShapeContact contact;
            if (!ShapeQueries::Contact(shape, other->GetWorldShape(), 0.0f, contact)) continue;
            if (contact.depth <= kSlop) continue;
            const Vec3 push = contact.normal * contact.depth;
            Translate(shape, push);
            total += push;
            moved = true;
            if (normals) normals->push_back(contact.normal);
        }
        if (!moved) break;
    }
    return total;
}

// For each dynamic body: update the velocity, then move in sub-steps, resolving overlaps after
// each. With a zero time step nothing moves, though Step still detects contacts.
void Physics::SimulateBodies(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    std::vector<Collider*>& all = active_;
    ActiveColliders(all);
    std::vector<Collider*> own;
    // Handlers may add or drop bodies: walk a copy (whose room is kept).
    bodiesWalk_.assign(bodies_.begin(), bodies_.end());
    for (const auto& ref : bodiesWalk_) {
        Rigidbody* rb = ref.Get();
        if (!rb || rb->DestroyPending() || !rb->IsActiveAndEnabled() || rb->isKinematic) continue;
        Vec3 accel;
        rb->TakePendingAcceleration(accel);
        if (rb->useGravity) accel += gravity;
        rb->velocity += accel * dt;
        // Dividing slows the body without ever reversing it: drag 1 over 0.5 s divides the
        // velocity by 1.5.
        if (rb->drag > 0.0f) rb->velocity /= 1.0f + rb->drag * dt;
        // A velocity that became infinite or NaN is reset before it can reach the transform.
        if (!Finite(rb->velocity)) rb->velocity = Vec3(0.0f);

        own.clear();
        float extent = std::numeric_limits<float>::infinity();
        for (Collider* c : all)
            if (!c->isTrigger && c->AttachedRigidbody() == rb) {
                own.push_back(c);
                extent = std::min(extent, SmallestExtent(c->GetWorldShape()));
            }
        Transform& tr = rb->GetTransform();
        const Vec3 travel = rb->velocity * dt;
        // Without a solid collider there is nothing to resolve, so the body takes its whole travel
        // at once.
        if (own.empty()) {
            tr.SetPosition(tr.Position() + travel);
            continue;
        }
        // Short sub-steps, so a fast body does not pass through thin scenery.
        const float stepLength = std::max(0.005f, extent * 0.5f);
        // A half thickness of 0.5 gives steps of 0.25, so a travel of 1 takes four. The cap bounds
        // the work, and beyond it the steps grow longer.
        const int substeps = std::clamp(
            static_cast<int>(std::ceil(glm::length(travel) / stepLength)), 1, kMaxSubsteps);
        const float invMass = 1.0f / rb->EffectiveMass();
        for (int s = 0; s < substeps; ++s) {
            // Reads the velocity anew, so a bounce in one sub-step steers the following ones.
            tr.SetPosition(tr.Position() + rb->velocity * (dt / static_cast<float>(substeps)));
            for (int pass = 0; pass < kResolvePasses; ++pass) {
                bool moved = false;
                for (Collider* mine : own) {
                    for (Collider* other : all) {
                        if (other->isTrigger || other->AttachedRigidbody() == rb) continue;
                        // Both shapes are rebuilt for each pair because an earlier push may have
                        // moved either body.
                        const WorldShape a = mine->GetWorldShape();
                        const WorldShape b = other->GetWorldShape();
                        Vec3 alo, ahi, blo, bhi;
                        a.Bounds(0.0f, alo, ahi);
                        b.Bounds(0.0f, blo, bhi);
                        // A cheap box test spares most distant pairs the exact one.
                        if (!BoundsOverlap(alo, ahi, blo, bhi)) continue;
                        ShapeContact contact;
                        if (!ShapeQueries::Contact(a, b, 0.0f, contact) || contact.depth <= kSlop)
                            continue;
                        const Vec3 n = contact.normal;
                        Rigidbody* otherBody = DynamicBody(*other);
                        const float otherInvMass =
                            otherBody ? 1.0f / otherBody->EffectiveMass() : 0.0f;
                        // The lighter body gives way more: masses 1 and 3 give inverse masses 1
                        // and 1/3, so this one takes 0.75 of the depth and the other 0.25. Against
                        // an immovable collider the share is 1.
                        const float share = invMass / (invMass + otherInvMass);
                        tr.SetPosition(tr.Position() + n * (contact.depth * share));
                        if (otherBody) {
                            Transform& ot = otherBody->GetTransform();
                            ot.SetPosition(ot.Position() - n * (contact.depth * (1.0f - share)));
                        }
                        moved = true;
                        // Take out the approach speed; friction slows the sliding in proportion.
                        const Vec3 otherVelocity = otherBody ? otherBody->velocity : Vec3(0.0f);
                        const Vec3 rel = rb->velocity - otherVelocity;
                        const float vn = glm::dot(rel, n);
                        // Already moving apart: the overlap has been corrected, and an impulse
                        // here would pull the bodies together.
                        if (vn >= 0.0f) continue;
                        const float restitution = Math::Clamp01(rb->bounciness);
                        // Mass 1 hitting a wall at vn -2 with bounciness 0.5 gives j = 3, which
                        // turns the approach of 2 into a departure of 1.
                        const float j = -(1.0f + restitution) * vn / (invMass + otherInvMass);
                        rb->velocity += n * (j * invMass);
                        if (otherBody) otherBody->velocity -= n * (j * otherInvMass);
                        const Vec3 tangent = rel - n * vn;
                        const float slide = glm::length(tangent);
                        if (slide > 0.0f) {
                            // Capped at the sliding speed, so friction can stop the slide but not
                            // reverse it. With friction 0.5, vn -2 and share 1, up to 1 unit per
                            // second is removed.
                            const float slow =
                                std::min(slide, std::max(0.0f, rb->friction) * -vn * share);
                            rb->velocity -= tangent / slide * slow;
                        }
                    }
                }
                if (!moved) break;
            }
        }
    }
}

// Builds the sorted list of pairs touching now and raises an event for those missing from the
// previous list. A pair that parts for a step and meets again is reported again.
void Physics::DetectContacts() {
    std::vector<ContactEntry>& entries = entries_;
    entries.clear();
    ActiveColliders(active_);
    for (Collider* c : active_) {
        ContactEntry e{c, c->GetWorldShape(), {}, {}, c->Body()};
        // The margin lets resting shapes count as touching, although resolution has pushed them
        // apart.
        e.shape.Bounds(kContactOffset, e.lo, e.hi);
        entries.push_back(e);
    }
    std::vector<Pair>& now = touchingNow_;
    now.clear();
    events_.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        const ContactEntry& a = entries[i];
        for (size_t j = i + 1; j < entries.size(); ++j) {
            const ContactEntry& b = entries[j];
            // Two pieces of fixed scenery raise no events, and neither do two parts of one body.
            if (!a.body && !b.body) continue;
            if (a.body == b.body) continue;
            if (&a.collider->Owner() == &b.collider->Owner()) continue;
            if (!BoundsOverlap(a.lo, a.hi, b.lo, b.hi)) continue;
            ShapeContact contact;
            if (!ShapeQueries::Contact(a.shape, b.shape, kContactOffset, contact)) continue;
            const uint64_t ia = a.collider->InstanceId(), ib = b.collider->InstanceId();
            // Lower id first, so the key does not depend on list order: ids 7 and 3 give (3, 7).
            const Pair key(std::min(ia, ib), std::max(ia, ib));
            now.push_back(key);
            // The binary search relies on touching_ being sorted, which the sort below ensures
            // before the swap.
            if (!std::binary_search(touching_.begin(), touching_.end(), key))
                events_.push_back({Ref<Collider>(a.collider), Ref<Collider>(b.collider),
                                   contact.point, contact.normal});
        }
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    // The current list becomes the previous one before delivery, so handlers run with the contact
    // state already updated.
    std::swap(touching_, now);
    // Handlers may touch physics again (ray casts, new colliders): deliver from a list of
    // their own.
    std::vector<PairEvent> events;
    events.swap(events_);
    for (const PairEvent& e : events) Deliver(e);
    // Hands the emptied buffer back to keep its capacity, unless a handler caused new events to be
    // stored meanwhile.
    if (events_.empty()) {
        events.clear();
        events_.swap(events);
    }
}

void Physics::Deliver(const PairEvent& event) {
    // One side at a time; a handler may disable or destroy either collider on the way.
    auto sendTo = [](Collider& self, const Ref<Collider>& otherRef, const Vec3& point,
                     const Vec3& normal) {
        // A collider on a child object also notifies the object that holds its rigid body; the
        // comparison keeps a shared owner from being told twice.
        std::vector<SceneObject*> targets{&self.Owner()};
        if (Rigidbody* rb = self.AttachedRigidbody(); rb && &rb->Owner() != &self.Owner())
            targets.push_back(&rb->Owner());
        const Ref<Collider> selfRef(self);
        // Decided once for this side, so a handler that flips isTrigger does not change the kind
        // of call midway.
        const bool trigger = self.isTrigger || (otherRef && otherRef->isTrigger);
        for (SceneObject* target : targets) {
            std::vector<Ref<Component>> components;
            // Handlers can add or remove components, so the walk uses a list of references,
            // rechecked before each call.
            for (const auto& c : target->Components()) components.emplace_back(c.get());
            for (const auto& ref : components) {
                Collider* other = otherRef.Get();
                Component* c = ref.Get();
                // Once either collider is gone, the remaining handlers on this side have nothing
                // valid to receive.
                if (!other || !selfRef) return;
                if (!c || c->DestroyPending() || !c->IsActiveAndEnabled()) continue;
                if (trigger) {
                    c->OnTriggerEnter(*other);
                } else {
                    Collision collision;
                    collision.collider = selfRef.Get();
                    collision.other = other;
                    collision.point = point;
                    collision.normal = normal;
                    collision.gameObject = &other->Owner();
                    c->OnCollisionEnter(collision);
                }
            }
        }
    };
    if (Collider* a = event.a.Get()) sendTo(*a, event.b, event.point, event.normal);
    // Looked up after the first side has run, since its handlers may have destroyed this collider.
    // The normal is flipped so that it points towards the receiver on both sides.
    if (Collider* b = event.b.Get()) sendTo(*b, event.a, event.point, -event.normal);
}

}  // namespace engine
