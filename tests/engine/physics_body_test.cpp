#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/EngineFixture.h"

namespace engine {
namespace {

class CountCollisions : public Component {
  public:
    int count = 0;
    void OnCollisionEnter(const Collision&) override { ++count; }
};

class PhysicsBodyTest : public EngineFixture {
  protected:
    SceneObject& Box(const std::string& name, Vec3 pos, Vec3 size) {
        SceneObject& o = rt().CreateObject(name);
        o.GetTransform().SetPosition(pos);
        o.AddComponent<BoxCollider>().size = size;
        return o;
    }
    // A floor whose top face is at y = 0.
    SceneObject& Floor() { return Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20)); }
    Rigidbody& Ball(const std::string& name, Vec3 pos, float radius) {
        SceneObject& o = rt().CreateObject(name);
        o.GetTransform().SetPosition(pos);
        o.AddComponent<SphereCollider>().radius = radius;
        return o.AddComponent<Rigidbody>();
    }
    void RunSeconds(float seconds) {
        const int frames = static_cast<int>(seconds / rt().GetTime().fixedRawStep + 0.5f);
        rt().RunFrames(frames);
    }
};

TEST_F(PhysicsBodyTest, FallsUnderGravityAndRestsOnTheFloor) {
    Floor();
    Rigidbody& ball = Ball("Ball", Vec3(0, 3, 0), 0.25f);
    const float dt = rt().GetTime().fixedRawStep;
    rt().Step();
    // Velocity first, then position.
    EXPECT_NEAR(ball.velocity.y, -9.81f * dt, 1e-5f);
    EXPECT_NEAR(ball.GetTransform().Position().y, 3.0f - 9.81f * dt * dt, 1e-5f);

    RunSeconds(4.0f);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.25f, 0.01f);
    EXPECT_LT(glm::length(ball.velocity), 0.05f);
    RunSeconds(2.0f);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.25f, 0.01f) << "stays at rest";
}

TEST_F(PhysicsBodyTest, BoxRestsOnATiltedRampWithoutSinking) {
    // A box on a gentle slope: friction holds it, the oriented faces keep it on top.
    SceneObject& ramp = Box("Ramp", Vec3(0, 0, 0), Vec3(10, 1, 10));
    ramp.GetTransform().SetEulerAngles(Vec3(0, 0, 10));
    SceneObject& crate = Box("Crate", Vec3(0, 2, 0), Vec3(0.5f));
    crate.GetTransform().SetEulerAngles(Vec3(0, 0, 10));
    auto& body = crate.AddComponent<Rigidbody>();
    RunSeconds(3.0f);
    // Centre above the ramp's top face by half the crate.
    const Vec3 up = ramp.GetTransform().Up();
    const float height =
        glm::dot(crate.GetTransform().Position() - ramp.GetTransform().Position(), up);
    EXPECT_NEAR(height, 0.5f + 0.25f, 0.02f);
    EXPECT_LT(glm::length(body.velocity), 0.2f);
}

TEST_F(PhysicsBodyTest, NutsFallIntoACupAndStay) {
    // A cup: a bottom plate at y = 0 and four walls 1.2 high around a 1 x 1 inside.
    SceneObject& cup = Box("Cup", Vec3(0, -0.05f, 0), Vec3(1.2f, 0.1f, 1.2f));
    auto& cupLog = cup.AddComponent<CountCollisions>();
    Box("WallL", Vec3(-0.55f, 0.6f, 0), Vec3(0.1f, 1.2f, 1.2f));
    Box("WallR", Vec3(0.55f, 0.6f, 0), Vec3(0.1f, 1.2f, 1.2f));
    Box("WallF", Vec3(0, 0.6f, -0.55f), Vec3(1.2f, 1.2f, 0.1f));
    Box("WallB", Vec3(0, 0.6f, 0.55f), Vec3(1.2f, 1.2f, 0.1f));
    std::vector<Rigidbody*> nuts;
    for (int i = 0; i < 5; ++i)
        nuts.push_back(
            &Ball("Nut" + std::to_string(i),
                  Vec3(-0.3f + 0.15f * static_cast<float>(i), 2.0f + 0.3f * static_cast<float>(i),
                       0.1f * static_cast<float>(i % 2)),
                  0.08f));
    nuts[2]->velocity = Vec3(1.5f, -4.0f, 0);  // thrown down at a wall
    RunSeconds(5.0f);
    for (Rigidbody* nut : nuts) {
        SCOPED_TRACE(nut->Owner().Name());
        const Vec3 p = nut->GetTransform().Position();
        EXPECT_GT(p.y, 0.079f);
        EXPECT_LT(p.y, 0.6f);
        EXPECT_LT(std::abs(p.x), 0.5f);
        EXPECT_LT(std::abs(p.z), 0.5f);
        EXPECT_LT(glm::length(nut->velocity), 0.2f);
    }
    EXPECT_GE(cupLog.count, 1) << "the bottom hears the nuts land";
}

TEST_F(PhysicsBodyTest, ForcesKinematicAndGravityFlags) {
    rt().Get<Physics>().gravity = Vec3(0);
    Rigidbody& a = Ball("A", Vec3(0), 0.1f);
    a.mass = 2.0f;
    a.AddForce(Vec3(4, 0, 0), ForceMode::kImpulse);
    EXPECT_FLOAT_EQ(a.velocity.x, 2.0f);
    a.AddForce(Vec3(0, 16, 0), ForceMode::kForce);  // over one step of 1/8 s: +1 m/s
    rt().Step();
    EXPECT_FLOAT_EQ(a.velocity.y, 1.0f);
    rt().Step();
    EXPECT_FLOAT_EQ(a.velocity.y, 1.0f) << "a force lasts one step";

    rt().Get<Physics>().gravity = Vec3(0, -9.81f, 0);
    Rigidbody& still = Ball("Still", Vec3(5, 5, 5), 0.1f);
    still.isKinematic = true;
    still.velocity = Vec3(1, 0, 0);
    Rigidbody& floating = Ball("Floating", Vec3(-5, 5, 5), 0.1f);
    floating.useGravity = false;
    Rigidbody& bad = Ball("Bad", Vec3(9, 5, 5), 0.1f);
    bad.mass = 0.0f;  // reads as 1
    bad.AddForce(Vec3(3, 0, 0), ForceMode::kImpulse);
    RunSeconds(1.0f);
    EXPECT_EQ(still.GetTransform().Position(), Vec3(5, 5, 5));
    EXPECT_EQ(floating.GetTransform().Position(), Vec3(-5, 5, 5));
    EXPECT_FLOAT_EQ(bad.velocity.x, 3.0f);
}

TEST_F(PhysicsBodyTest, CharacterControllerWalksLandsAndStopsAtWalls) {
    Floor();
    Box("Wall", Vec3(3, 1, 0), Vec3(1, 2, 4));  // near face at x = 2.5
    SceneObject& player = rt().CreateObject("Player");
    player.GetTransform().SetPosition(Vec3(0, 2, 0));
    auto& cc = player.AddComponent<CharacterController>();
    cc.radius = 0.5f;
    cc.height = 2.0f;

    EXPECT_EQ(cc.Move(Vec3(0, -0.5f, 0)), kCollisionNone);
    EXPECT_FALSE(cc.IsGrounded());
    // Gravity is the caller's: a steady pull down lands it with its base on the floor.
    for (int i = 0; i < 20; ++i) cc.Move(Vec3(0, -0.5f, 0));
    EXPECT_TRUE(cc.IsGrounded());
    EXPECT_NEAR(player.GetTransform().Position().y, 1.0f, 1e-3f);

    // Walking into the wall, with gravity: held at the face, on the floor.
    int flags = 0;
    for (int i = 0; i < 20; ++i) flags = cc.Move(Vec3(0.4f, -0.1f, 0));
    EXPECT_EQ(flags, kCollisionSides | kCollisionBelow);
    EXPECT_NEAR(player.GetTransform().Position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(player.GetTransform().Position().y, 1.0f, 1e-3f);

    // Sliding along the wall keeps the motion along it.
    cc.Move(Vec3(0.4f, 0, 1.0f));
    EXPECT_NEAR(player.GetTransform().Position().z, 1.0f, 1e-3f);

    // A large single move does not tunnel through the wall.
    player.GetTransform().SetPosition(Vec3(0, 1, 0));
    cc.Move(Vec3(10, 0, 0));
    EXPECT_NEAR(player.GetTransform().Position().x, 2.0f, 1e-3f);

    // Disabled: no motion.
    cc.SetEnabled(false);
    EXPECT_EQ(cc.Move(Vec3(-1, 0, 0)), kCollisionNone);
    EXPECT_NEAR(player.GetTransform().Position().x, 2.0f, 1e-3f);
}

}  // namespace
}  // namespace engine
