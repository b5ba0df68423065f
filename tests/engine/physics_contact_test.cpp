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

// Writes down every entry its object hears.
class ContactLog : public Component {
  public:
    std::vector<std::string> collisions;  // "own collider's object>other object"
    std::vector<std::string> triggers;    // other collider's object
    Collision last;
    bool destroyOtherOnTouch = false;

    void OnCollisionEnter(const Collision& c) override {
        last = c;
        collisions.push_back(c.collider->Owner().Name() + ">" + c.gameObject->Name());
        if (destroyOtherOnTouch) GetRuntime().Destroy(*c.gameObject);
    }
    void OnTriggerEnter(Collider& other) override { triggers.push_back(other.Owner().Name()); }
};

class PhysicsContactTest : public EngineFixture {
  protected:
    // A unit box standing still at the origin.
    SceneObject& Wall(bool trigger = false) {
        SceneObject& o = rt().CreateObject("Wall");
        o.AddComponent<BoxCollider>().isTrigger = trigger;
        wallLog = &o.AddComponent<ContactLog>();
        return o;
    }
    // A sphere of radius 0.5 far to the left, carried by a kinematic body moved by code.
    SceneObject& Mover() {
        SceneObject& o = rt().CreateObject("Mover");
        o.GetTransform().SetPosition(Vec3(-5, 0, 0));
        o.AddComponent<SphereCollider>();
        o.AddComponent<Rigidbody>().isKinematic = true;
        moverLog = &o.AddComponent<ContactLog>();
        return o;
    }
    void MoveTo(SceneObject& o, float x) {
        o.GetTransform().SetPosition(Vec3(x, 0, 0));
        rt().Step();
    }

    ContactLog* wallLog = nullptr;
    ContactLog* moverLog = nullptr;
};

TEST_F(PhysicsContactTest, CollisionEntryFiresOncePerTouchBegin) {
    Wall();
    SceneObject& mover = Mover();
    rt().Step();
    EXPECT_TRUE(wallLog->collisions.empty());

    // Into contact and held there for several frames, moving a little: one entry per side.
    for (float x : {-0.95f, -0.9f, -0.8f, -0.85f, -0.7f}) MoveTo(mover, x);
    EXPECT_EQ(wallLog->collisions, std::vector<std::string>{"Wall>Mover"});
    EXPECT_EQ(moverLog->collisions, std::vector<std::string>{"Mover>Wall"});
    EXPECT_TRUE(wallLog->triggers.empty());

    // Parting and touching again reports again.
    MoveTo(mover, -3.0f);
    MoveTo(mover, -0.9f);
    EXPECT_EQ(wallLog->collisions.size(), 2u);
    EXPECT_EQ(moverLog->collisions.size(), 2u);

    // The wall's view of the touch: its own collider, the other's collider and object, and a
    // normal from the mover towards the wall.
    const Collision& c = wallLog->last;
    EXPECT_EQ(c.collider, wallLog->Owner().GetComponent<Collider>());
    EXPECT_EQ(c.other, mover.GetComponent<Collider>());
    EXPECT_EQ(c.gameObject, &mover);
    EXPECT_NEAR(c.normal.x, 1.0f, 1e-4f);
    EXPECT_NEAR(c.point.x, -0.5f, 0.06f);
}

TEST_F(PhysicsContactTest, TouchWithinContactOffsetCountsAndJitterDoesNotRefire) {
    Wall();
    SceneObject& mover = Mover();
    // Exactly touching, then hovering inside the contact offset, then truly apart.
    MoveTo(mover, -1.0f);
    MoveTo(mover, -1.0f - Physics::kContactOffset * 0.5f);
    MoveTo(mover, -1.0f);
    EXPECT_EQ(wallLog->collisions.size(), 1u);
    MoveTo(mover, -1.0f - Physics::kContactOffset * 2.0f);
    MoveTo(mover, -1.0f);
    EXPECT_EQ(wallLog->collisions.size(), 2u);
}

TEST_F(PhysicsContactTest, TriggerEntryReachesBothSidesWithoutCollision) {
    Wall(/*trigger=*/true);
    SceneObject& mover = Mover();
    MoveTo(mover, -0.8f);
    MoveTo(mover, -0.6f);
    EXPECT_EQ(wallLog->triggers, std::vector<std::string>{"Mover"});
    EXPECT_EQ(moverLog->triggers, std::vector<std::string>{"Wall"});
    EXPECT_TRUE(wallLog->collisions.empty());
    EXPECT_TRUE(moverLog->collisions.empty());
}

// Which pairs report: one side must move on its own.
TEST_F(PhysicsContactTest, OnlyPairsWithABodyReport) {
    struct Case {
        const char* name;
        void (*carrier)(SceneObject& o);
        size_t expected;
    };
    const Case cases[] = {
        {"two static colliders", [](SceneObject&) {}, 0},
        {"kinematic rigid body",
         [](SceneObject& o) { o.AddComponent<Rigidbody>().isKinematic = true; }, 1},
        {"body on the parent",
         [](SceneObject& o) {
             SceneObject& parent = o.GetRuntime().CreateObject("Carrier");
             parent.AddComponent<Rigidbody>().isKinematic = true;
             o.GetTransform().SetParent(&parent.GetTransform());
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeRuntime();
        Wall();
        SceneObject& other = rt().CreateObject("Other");
        other.GetTransform().SetPosition(Vec3(-3, 0, 0));
        other.AddComponent<SphereCollider>();
        c.carrier(other);
        rt().Step();
        other.GetTransform().SetPosition(Vec3(-0.8f, 0, 0));
        rt().Step();
        rt().Step();
        EXPECT_EQ(wallLog->collisions.size(), c.expected);
    }
}

TEST_F(PhysicsContactTest, CharacterControllerReportsItsTouches) {
    Wall();
    SceneObject& walker = rt().CreateObject("Walker");
    walker.GetTransform().SetPosition(Vec3(-3, 0, 0));
    auto& cc = walker.AddComponent<CharacterController>();
    cc.radius = 0.4f;
    cc.height = 1.0f;
    auto& log = walker.AddComponent<ContactLog>();
    for (int i = 0; i < 10; ++i) {
        cc.Move(Vec3(0.5f, 0, 0));
        rt().Step();
    }
    // Held at the wall's face by the move, touching within the contact offset.
    EXPECT_NEAR(walker.GetTransform().Position().x, -0.9f, 1e-3f);
    EXPECT_EQ(log.collisions, std::vector<std::string>{"Walker>Wall"});
    EXPECT_EQ(wallLog->collisions, std::vector<std::string>{"Wall>Walker"});
}

TEST_F(PhysicsContactTest, CollidersLeavingMidContactAreForgotten) {
    SceneObject& wall = Wall();
    SceneObject& mover = Mover();
    MoveTo(mover, -0.8f);
    ASSERT_EQ(wallLog->collisions.size(), 1u);

    // Disabled while touching, then enabled again: a new touch.
    mover.GetComponent<Collider>()->SetEnabled(false);
    rt().Step();
    mover.GetComponent<Collider>()->SetEnabled(true);
    rt().Step();
    EXPECT_EQ(wallLog->collisions.size(), 2u);

    // Destroyed while touching: no crash, no entry; a new one in its place is a new touch.
    rt().Destroy(mover);
    rt().Step();
    rt().Step();
    EXPECT_EQ(rt().Get<Physics>().TouchingPairCount(), 0u);
    SceneObject& again = Mover();
    MoveTo(again, -0.8f);
    EXPECT_EQ(wallLog->collisions.size(), 3u);

    // A handler that destroys the other side during delivery.
    wallLog->destroyOtherOnTouch = true;
    MoveTo(again, -5.0f);
    MoveTo(again, -0.8f);
    rt().Step();
    rt().Step();
    EXPECT_EQ(wallLog->collisions.size(), 4u);
    EXPECT_EQ(rt().FindObject("Mover"), nullptr);
    EXPECT_NE(wall.GetComponent<Collider>(), nullptr);
}

TEST_F(PhysicsContactTest, RotatedBoxesTouchOnlyWhereTheyReallyOverlap) {
    // A long thin bar turned 45 degrees: its bounds cover the corner the mover reaches, the
    // bar itself does not.
    SceneObject& bar = rt().CreateObject("Bar");
    auto& box = bar.AddComponent<BoxCollider>();
    box.size = Vec3(4.0f, 0.2f, 0.2f);
    bar.GetTransform().SetEulerAngles(Vec3(0, 0, 45));
    auto& barLog = bar.AddComponent<ContactLog>();
    SceneObject& mover = Mover();
    auto& ball = *mover.GetComponent<SphereCollider>();
    ball.radius = 0.2f;
    mover.GetTransform().SetPosition(Vec3(1.2f, -1.2f, 0));
    rt().Step();
    rt().Step();
    EXPECT_TRUE(barLog.collisions.empty());
    mover.GetTransform().SetPosition(Vec3(1.2f, 1.2f, 0));
    rt().Step();
    EXPECT_EQ(barLog.collisions.size(), 1u);
}

TEST_F(PhysicsContactTest, PoseWrittenByClipsReportsAtTheNextContactStep) {
    Wall();
    SceneObject& mover = Mover();
    float x = -2.0f;
    // Stands in for a clip player: writes the pose in the clip step of each frame.
    rt().AddFrameHook(FramePhase::Clips, [&] {
        x += 0.5f;
        mover.GetTransform().SetPosition(Vec3(x, 0, 0));
    });
    rt().Step();  // x = -1.5: apart
    rt().Step();  // x = -1.0: touching, written after this frame's contact step
    EXPECT_TRUE(wallLog->collisions.empty());
    rt().Step();
    EXPECT_EQ(wallLog->collisions.size(), 1u);
    rt().RunFrames(2);  // still overlapping while passing through
    EXPECT_EQ(wallLog->collisions.size(), 1u);
}

}  // namespace
}  // namespace engine
