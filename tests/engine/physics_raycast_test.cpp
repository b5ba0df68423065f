/*
 * Casts rays at boxes and spheres and checks which collider is hit, how far away, and with what
 * point and normal. The main test is a table: each row changes a standard pair of colliders, casts
 * one ray and compares the object's name and the distance. The remaining tests cover the static
 * entry points, removal of destroyed colliders, and collider fields read from scene data. Expected
 * distances follow from the geometry, measured from the ray's origin to the first surface it
 * enters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/EngineFixture.h"

namespace engine {
namespace {

class PhysicsRaycastTest : public EngineFixture {
  protected:
    BoxCollider& Box(const std::string& name, Vec3 pos, Vec3 size = Vec3(1), int layer = 0) {
        SceneObject& o = rt().CreateObject(name);
        o.GetTransform().SetPosition(pos);
        o.SetLayer(layer);
        auto& box = o.AddComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    // The sphere is centred on the object's position, so along an axis its near surface lies one
    // radius before that point.
    SphereCollider& Sphere(const std::string& name, Vec3 pos, float radius = 0.5f, int layer = 0) {
        SceneObject& o = rt().CreateObject(name);
        o.GetTransform().SetPosition(pos);
        o.SetLayer(layer);
        auto& s = o.AddComponent<SphereCollider>();
        s.radius = radius;
        return s;
    }
    Physics& physics() { return rt().Get<Physics>(); }
};

// A ray from z = -10 along +z; "Near" is a unit box at the origin (its face at z = -0.5) and
// "Far" a sphere of radius 0.5 at z = 5 (its surface at z = 4.5). Each case changes one thing.
struct RayCase {
    const char* name;
    // Runs after both colliders exist and before the cast. It is a std::function because one row
    // captures the test object, which a plain function pointer could not hold.
    std::function<void(BoxCollider& nearBox, SphereCollider& far)> change;
    Ray ray;
    float maxDistance;
    LayerMask mask;
    const char* expected;  // object hit, or nullptr for no hit
    float distance;
};

TEST_F(PhysicsRaycastTest, PicksNearestColliderInMask) {
    // The near face is at 10 - 0.5 = 9.5 and the sphere's surface at 15 - 0.5 = 14.5; rows that
    // reuse this ray start from these two distances.
    const Ray along{Vec3(0, 0, -10), Vec3(0, 0, 1)};
    const auto none = [](BoxCollider&, SphereCollider&) {};
    const RayCase cases[] = {
        {"nearest wins", none, along, Physics::kInfinity, {}, "Near", 9.5f},
        {"direction need not be unit",
         none,
         {Vec3(0, 0, -10), Vec3(0, 0, 7)},
         100,
         {},
         "Near",
         9.5f},
        {"nearer layer outside the mask", none, along, 100, LayerMask{~(1u << 3)}, "Far", 14.5f},
        {"empty mask", none, along, 100, LayerMask::None(), nullptr, 0},
        {"max distance short of everything", none, along, 9.4f, {}, nullptr, 0},
        {"max distance just reaching", none, along, 9.5f, {}, "Near", 9.5f},
        {"inactive object ignored",
         [](BoxCollider& n, SphereCollider&) { n.Owner().SetActive(false); },
         along,
         100,
         {},
         "Far",
         14.5f},
        {"disabled collider ignored",
         [](BoxCollider& n, SphereCollider&) { n.SetEnabled(false); },
         along,
         100,
         {},
         "Far",
         14.5f},
        {"inactive parent hides the child",
         [this](BoxCollider& n, SphereCollider&) {
             // rt() is evaluated when the row runs, not when the table is built, so the parent
             // belongs to the runtime made for that row. The child stays active itself and is
             // hidden through its parent alone.
             SceneObject& parent = rt().CreateObject("Parent");
             n.GetTransform().SetParent(&parent.GetTransform());
             parent.SetActive(false);
         },
         along,
         100,
         {},
         "Far",
         14.5f},
        {"ray pointing away", none, {Vec3(0, 0, -10), Vec3(0, 0, -1)}, 100, {}, nullptr, 0},
        {"ray starting inside a box skips it",
         none,
         {Vec3(0, 0, 0), Vec3(0, 0, 1)},
         100,
         {},
         "Far",
         4.5f},
        {"zero direction hits nothing", none, {Vec3(0, 0, -10), Vec3(0)}, 100, {}, nullptr, 0},
        {"negative max distance", none, along, -1.0f, {}, nullptr, 0},
        // A thin box lying across x misses a ray at x = 0.8 until it is turned along z.
        {"unrotated thin box missed off-centre",
         [](BoxCollider& n, SphereCollider& f) {
             // The long side runs along z, so the box covers x from -0.1 to 0.1 and the ray at x =
             // 0.8 passes beside it.
             n.size = Vec3(0.2f, 0.2f, 4.0f);
             f.Owner().SetActive(false);
         },
         {Vec3(0.8f, 0, -10), Vec3(0, 0, 1)},
         100,
         {},
         nullptr,
         0},
        {"rotated box hit on its long side",
         [](BoxCollider& n, SphereCollider& f) {
             n.size = Vec3(0.2f, 0.2f, 4.0f);
             // A quarter turn about y lays the 4-long side along x, from -2 to 2, which now covers
             // x = 0.8. The thin side faces the ray at z = -0.1, hence 9.9. A test against
             // unrotated bounds would miss.
             n.GetTransform().SetEulerAngles(Vec3(0, 90, 0));
             f.Owner().SetActive(false);
         },
         {Vec3(0.8f, 0, -10), Vec3(0, 0, 1)},
         100,
         {},
         "Near",
         9.9f},
        {"box scale widens it",
         [](BoxCollider& n, SphereCollider&) { n.GetTransform().SetLocalScale(Vec3(1, 1, 3)); },
         along,
         100,
         {},
         "Near",
         8.5f},
        {"sphere scale grows the radius",
         [](BoxCollider& n, SphereCollider& f) {
             n.Owner().SetActive(false);
             // Scaling y alone still moves the surface met along z: the shape stays a sphere and
             // its radius takes the largest scale, 0.5 * 4 = 2. The surface is then at z = 3, 13
             // from the origin of the ray.
             f.GetTransform().SetLocalScale(Vec3(1, 4, 1));
         },
         along,
         100,
         {},
         "Far",
         13.0f},
        {"collider centre offsets the shape",
         [](BoxCollider& n, SphereCollider&) { n.center = Vec3(0, 0, 2); },
         along,
         100,
         {},
         "Near",
         11.5f},
        {"triggers are hit",
         [](BoxCollider& n, SphereCollider&) { n.isTrigger = true; },
         along,
         100,
         {},
         "Near",
         9.5f},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh runtime per row keeps one row's colliders and changes from reaching the next.
        // The box goes on layer 3 and the sphere on layer 0, so the mask row can drop the box and
        // keep the sphere.
        MakeRuntime();
        BoxCollider& nearBox = Box("Near", Vec3(0), Vec3(1), 3);
        SphereCollider& far = Sphere("Far", Vec3(0, 0, 5));
        c.change(nearBox, far);
        RaycastHit hit;
        const bool found = physics().CastRay(c.ray, hit, c.maxDistance, c.mask);
        if (!c.expected) {
            // The collider is checked for null because the message is built when the expectation
            // fails, and the name is read through that pointer.
            EXPECT_FALSE(found) << "hit " << (hit.collider ? hit.collider->Owner().Name() : "?");
            continue;
        }
        // An assertion here leaves the whole test before the null collider of a missed ray could
        // be dereferenced; the later rows then do not run.
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.collider->Owner().Name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    }
}

TEST_F(PhysicsRaycastTest, ReportsPointAndNormalOfTheSurfaceHit) {
    // Depth 1 around z = 3 puts the front face at z = 2.5. The roll of 30 degrees turns the face
    // within its own plane, so point and normal along z stay as they were.
    Box("Wall", Vec3(0, 0, 3), Vec3(2, 2, 1)).GetTransform().SetEulerAngles(Vec3(0, 0, 30));
    Sphere("Ball", Vec3(5, 0, 0), 1.0f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0.2f, 0.1f, 0), Vec3(0, 0, 1), hit, 100.0f, LayerMask{}));
    EXPECT_EQ(hit.collider->Owner().Name(), "Wall");
    EXPECT_NEAR(hit.point.z, 2.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f) << "rolling about z leaves the front face facing -z";

    // The wall starts at z = 2.5, so this ray along x passes it and meets the ball at 5 - 1 = 4,
    // with the normal pointing back at the origin.
    ASSERT_TRUE(Physics::Raycast(Ray{Vec3(0, 0, 0), Vec3(1, 0, 0)}, hit, 100.0f, LayerMask{}));
    EXPECT_EQ(hit.collider->Owner().Name(), "Ball");
    EXPECT_NEAR(hit.point.x, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
}

TEST_F(PhysicsRaycastTest, DestroyedColliderLeavesTheQuery) {
    BoxCollider& nearBox = Box("Near", Vec3(0));
    Sphere("Far", Vec3(0, 0, 5));
    rt().Destroy(nearBox.Owner());
    // The query is checked after a full step following Destroy. With the nearer box gone, the same
    // line reaches the sphere behind it.
    rt().Step();
    RaycastHit hit;
    ASSERT_TRUE(physics().CastRay(Ray{Vec3(0, 0, -10), Vec3(0, 0, 1)}, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "Far");
}

TEST_F(PhysicsRaycastTest, SceneDataSetsColliderFields) {
    const auto doc = nlohmann::json::parse(R"({"objects": [
      {"id": 1, "name": "Target", "layer": 5,
       "components": [{"type": "BoxCollider", "fields": {"size": [2, 2, 2], "center": [0, 0, 1],
                                                         "isTrigger": true}}]}]})");
    ASSERT_NE(SceneLoader::Instantiate(rt(), doc, "ray.json"), nullptr);
    RaycastHit hit;
    ASSERT_TRUE(physics().CastRay(Ray{Vec3(0, 0, -10), Vec3(0, 0, 1)}, hit, 100, LayerMask::Of(5)));
    // Size 2 around a centre of z = 1 puts the near face at z = 0, 10 away. The number checks both
    // fields: without the centre it would be 9, and with a unit size 10.5.
    EXPECT_NEAR(hit.distance, 10.0f, 1e-4f);
    EXPECT_TRUE(hit.collider->isTrigger);
    // The same ray with a mask for layer 4 must miss, which shows that the layer 5 in the data
    // reached the object.
    EXPECT_FALSE(
        physics().CastRay(Ray{Vec3(0, 0, -10), Vec3(0, 0, 1)}, hit, 100, LayerMask::Of(4)));
}

}  // namespace
}  // namespace engine
