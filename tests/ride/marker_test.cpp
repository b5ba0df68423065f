/*
 * Tests a marker that rides on the player's head and points at a target, showing its renderers
 * only while the target is near and the arrow is enabled. The fixture loads a small scene, and
 * tests move the head or target, step frames and read back transforms and renderer states. Frame
 * order matters: distance is taken from where the marker stood before it follows the head, so a
 * head movement affects visibility one frame late. A second fixture checks that a VR rig supplies
 * the head instead of the scene field.
 */
#include "RideFixture.h"
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"
#include "ride/Local_VR_UIpointer.h"
#include "vr/RegisterTypes.h"

using engine::Vec3;

namespace {

// Two nested objects share the name Arrow, and only the inner one has a renderer. The target is
// sqrt(18), about 4.24, from the head and so inside maxDistance 5.
const char* kMarker = R"({"objects": [
  {"id": 1, "name": "Head", "transform": {"position": [0, 1, 0]}},
  {"id": 2, "name": "Marker", "components": [{"type": "MeshRenderer"},
     {"type": "Local_VR_UIpointer", "fields": {"vrCameraHead": {"object": 1},
        "target": {"object": 6}, "enableArrow": true, "maxDistance": 5}}]},
  {"id": 3, "name": "AimUIholder", "parent": 2, "components": [{"type": "MeshRenderer"}]},
  {"id": 4, "name": "Arrow", "parent": 2},
  {"id": 5, "name": "Arrow", "parent": 4, "components": [{"type": "MeshRenderer"}]},
  {"id": 6, "name": "Target", "transform": {"position": [3, 1, 3]}}]})";

// Counts renderer switches so that "only on a change" can be seen.
class MarkerTest : public RideFixture {
  protected:
    void SetUp() override {
        RideFixture::SetUp();
        Load(kMarker);
        marker = &Get<ride::Local_VR_UIpointer>("Marker");
    }
    bool Shown() { return Get<engine::MeshRenderer>("Marker").Enabled(); }
    ride::Local_VR_UIpointer* marker = nullptr;
};

TEST_F(MarkerTest, FindsItsPartsAndFollowsTheHead) {
    rt().Step();
    EXPECT_EQ(marker->aimUI.Get(), &Find("AimUIholder"));
    ASSERT_TRUE(marker->arrowUI);
    // The outer Arrow's parent is Marker, so a parent named Arrow proves that the inner object was
    // picked.
    EXPECT_EQ(marker->arrowUI->GetTransform().Parent()->Owner().Name(), "Arrow");
    EXPECT_EQ(Find("Marker").GetTransform().Position(), Vec3(0, 1, 0));
    EXPECT_TRUE(marker->visible);
}

TEST_F(MarkerTest, ShowsOnlyWhenNearAndNotLookedAtAndHiddenAtExactlyMaxDistance) {
    struct Case {
        Vec3 target;
        bool enableArrow;
        bool shown;
    };
    const Case cases[] = {
        {Vec3(3, 1, 3), true, true},    // 4.24 away
        {Vec3(3, 1, 3), false, false},  // looked at
        {Vec3(0, 1, 5), true, false},   // exactly 5: hidden
        {Vec3(0, 1, 4.99f), true, true}, {Vec3(0, 1, 50), true, false},
    };
    for (const Case& c : cases) {
        Find("Target").GetTransform().SetPosition(c.target);
        marker->enableArrow = c.enableArrow;
        // Two frames are needed. In the first pass the marker has not yet reached the head when
        // distance is measured; the second frame measures from the head's position, which makes
        // the exact 5 case meaningful.
        rt().RunFrames(2);
        EXPECT_EQ(marker->visible, c.shown) << c.target.z;
        EXPECT_EQ(Shown(), c.shown);
        // The arrow's renderer has to switch together with the marker's own.
        EXPECT_EQ(marker->arrowUI->GetComponent<engine::MeshRenderer>()->Enabled(), c.shown);
    }
}

TEST_F(MarkerTest, RenderersAreSwitchedOnlyOnAChange) {
    rt().Step();
    ASSERT_TRUE(marker->visible);
    // Something else turning a renderer off is left alone while the state holds.
    Get<engine::MeshRenderer>("AimUIholder").SetEnabled(false);
    // The marker stays visible over these frames, so a renderer turned off by hand must stay off.
    // Code that wrote the state every frame would turn it back on.
    rt().RunFrames(3);
    EXPECT_FALSE(Get<engine::MeshRenderer>("AimUIholder").Enabled());
    marker->enableArrow = false;
    rt().Step();
    EXPECT_FALSE(Shown());
    // The same check in the other direction: the marker is hidden, and a renderer turned on by
    // hand must stay on.
    Get<engine::MeshRenderer>("Marker").SetEnabled(true);
    rt().RunFrames(3);
    EXPECT_TRUE(Shown()) << "no switching while hidden either";
}

TEST_F(MarkerTest, DistanceIsMeasuredFromLastFramesHeadPosition) {
    rt().Step();
    ASSERT_TRUE(marker->visible);
    // The new head position is about 23.2 from the target, well past 5. The first step still
    // measures 4.24 from the old place and then moves the marker; the second sees the long
    // distance and hides it.
    Find("Head").GetTransform().SetPosition(Vec3(0, 1, -20));
    rt().Step();
    EXPECT_TRUE(marker->visible) << "the marker still sat at the old head position";
    rt().Step();
    EXPECT_FALSE(marker->visible);
}

TEST_F(MarkerTest, ArrowKeepsOnlyItsYawTowardsTheTarget) {
    // The head is pitched and rolled and the target sits above it, so an arrow that inherited the
    // head's tilt or aimed directly would show x or z angles. The offset (2, 2, 2) is about 3.46
    // long, which keeps the marker visible.
    Find("Head").GetTransform().SetRotation(engine::Math::FromEuler(Vec3(20, 0, 10)));
    Find("Target").GetTransform().SetPosition(Vec3(2, 3, 2));
    rt().RunFrames(2);
    ASSERT_TRUE(marker->visible);
    Vec3 e = marker->arrowUI->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(std::fmod(e.x + 360.0f, 360.0f), 0.0f, 1e-2f);
    EXPECT_NEAR(std::fmod(e.z + 360.0f, 360.0f), 0.0f, 1e-2f);
    // The aim marker points straight at the target.
    auto& aim = Find("AimUIholder").GetTransform();
    Vec3 dir = glm::normalize(Vec3(2, 3, 2) - aim.Position());
    // A dot product above 0.9999 allows an error of about 0.8 degrees.
    EXPECT_GT(glm::dot(aim.Forward(), dir), 0.9999f);
}

}  // namespace

namespace {

// On a VR rig the head is the rig's heading transform, whatever the scene data says.
class MarkerOnVrRigTest : public RideFixture {};

TEST_F(MarkerOnVrRigTest, TakesTheHeadFromTheVrCamera) {
    // The VR component types must be registered before Load, because the scene refers to VRCamera
    // by its type name.
    vr::RegisterTypes(rt().Types());
    Load(R"({"objects": [
      {"id": 1, "name": "Rig", "components": [{"type": "VRCamera"}]},
      {"id": 2, "name": "VRCamera", "parent": 1, "transform": {"position": [0, 1.7, 0]}},
      {"id": 3, "name": "Other"},
      {"id": 4, "name": "Marker", "components": [{"type": "Local_VR_UIpointer",
         "fields": {"vrCameraHead": {"object": 3}}}]},
      {"id": 5, "name": "AimUIholder", "parent": 4},
      {"id": 6, "name": "Arrow", "parent": 4},
      {"id": 7, "name": "Arrow", "parent": 6}]})");
    // The scene field points at Other, so finding the VRCamera transform after one step shows that
    // the rig replaced it.
    rt().Step();
    EXPECT_EQ(Get<ride::Local_VR_UIpointer>("Marker").vrCameraHead.Get(),
              &Find("VRCamera").GetTransform());
}

}  // namespace
