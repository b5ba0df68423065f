/*
 * Covers the small per-frame movers: a fan, a chandelier, a pitch-only look-at, the time, pitch
 * and field-of-view scaler, and a component that logs touches. Each test builds its own scene,
 * steps 0.125 s frames and compares the accumulated angle or pushed value with speed times time.
 * Time scale takes a longer path: the scaler writes a shared value, the controller hands it to the
 * engine clock, and the fan's next steps shrink with it.
 */
#include <cmath>

#include "RideFixture.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "ride/AudioMasterControll.h"
#include "ride/FanRotate.h"
#include "ride/LayerSwitcher.h"
#include "ride/LookAt.h"
#include "ride/LustraRotate.h"
#include "ride/TimeScaleControll.h"
#include "ride/TimeScaler.h"

using engine::Vec3;

namespace {

class MoversTest : public RideFixture {};

// Angles read back in [0, 360); compare on the circle.
float AngleGap(float a, float b) { return std::fabs(engine::Math::DeltaAngle(a, b)); }

TEST_F(MoversTest, FanTurnsItsWingsAboutXAndWrapsAt360) {
    Load(R"({"objects": [
      {"id": 1, "name": "Fan", "components": [
        {"type": "FanRotate", "fields": {"speed": 90, "wings": {"object": 2}}}]},
      {"id": 2, "name": "Wings", "parent": 1, "transform": {"euler": [0, 30, 0]}}]})");
    auto& fan = Get<ride::FanRotate>("Fan");
    auto& wings = Find("Wings").GetTransform();
    rt().Step();
    EXPECT_NEAR(fan.startRot.y, 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(fan.addWingsRot.x, 11.25f);  // 90 deg/s x 0.125 s
    // One frame plus these thirty make 31 x 11.25 = 348.75. The next frame reaches 360, which
    // becomes 0.
    rt().RunFrames(30);
    EXPECT_FLOAT_EQ(fan.addWingsRot.x, 348.75f);
    rt().Step();
    EXPECT_FLOAT_EQ(fan.addWingsRot.x, 0.0f) << "wraps to 0 after 360";
    // A full turn has to bring the wings back to their starting yaw of 30, so the added turn is
    // applied on top of the start pose and does not replace it.
    EXPECT_LT(engine::Math::Angle(wings.LocalRotation(), engine::Math::FromEuler(Vec3(0, 30, 0))),
              1e-2f);

    rt().RunFrames(5);
    fan.Call("ResetRotation");
    // The reset clears the sum at once; the next step then counts from 0 again.
    EXPECT_EQ(fan.addWingsRot, Vec3(0.0f));
    rt().Step();
    EXPECT_FLOAT_EQ(fan.addWingsRot.x, 11.25f) << "back to the start pose, then on";
}

TEST_F(MoversTest, FanTurnsAtHalfSpeedUnderTimeScaleHalf) {
    Load(R"({"objects": [
      {"id": 1, "name": "Fan", "components": [
        {"type": "FanRotate", "fields": {"speed": 90, "wings": {"object": 2}}}]},
      {"id": 2, "name": "Wings", "parent": 1},
      {"id": 3, "name": "Clock", "components": [{"type": "TimeScaleControll"},
        {"type": "TimeScaler"}]}]})");
    auto& fan = Get<ride::FanRotate>("Fan");
    auto& scaler = Get<ride::TimeScaler>("Clock");
    rt().Step();
    EXPECT_FLOAT_EQ(fan.addWingsRot.x, 11.25f);
    // A clip animates the game speed through the field.
    ASSERT_TRUE(scaler.Type()->FindField("_myTimeScaleF")->set(scaler, 0.5f));
    // The scaler writes the shared value; the controller pushes it in the same or the next
    // frame, and the engine's step follows from the frame after.
    rt().RunFrames(2);
    EXPECT_FLOAT_EQ(rt().GetTime().TimeScale(), 0.5f);
    const float before = fan.addWingsRot.x;
    rt().Step();
    // 90 deg/s x 0.125 s x 0.5 = 5.625. The total is still far below 360, so no wrap disturbs the
    // difference.
    EXPECT_FLOAT_EQ(fan.addWingsRot.x - before, 5.625f);
}

TEST_F(MoversTest, TimeScalerPushesSpeedPitchAndFieldOfView) {
    Load(R"({"objects": [
      {"id": 1, "name": "Clock", "components": [{"type": "TimeScaler",
         "fields": {"camera1": {"object": 2}, "camera2": {"object": 3}, "fov1": 60}}]},
      {"id": 2, "name": "Left", "components": [{"type": "Camera"}]},
      {"id": 3, "name": "Right", "components": [{"type": "Camera"}]}]})");
    auto& scaler = Get<ride::TimeScaler>("Clock");
    rt().Step();
    // The scene asks for 60, but the first run overwrites it. Values meant to last must be set
    // after that step, as the lines below do.
    EXPECT_FLOAT_EQ(scaler.fov1, 115.0f) << "the first run resets the three values";
    EXPECT_FLOAT_EQ(Get<engine::Camera>("Left").FieldOfView(), 115.0f);
    scaler._myTimeScaleF = 0.25f;
    scaler.pitchValue = 0.5f;
    scaler.fov1 = 90.0f;
    rt().Step();
    // No TimeScaleControll or AudioMasterControll component is in this scene; the scaler writes to
    // their shared state directly.
    EXPECT_FLOAT_EQ(ride::TimeScaleControll::Shared(rt())._timeScale, 0.25f);
    EXPECT_FLOAT_EQ(ride::AudioMasterControll::Shared(rt()).masterPitchValue, 0.5f);
    EXPECT_FLOAT_EQ(Get<engine::Camera>("Right").FieldOfView(), 90.0f);
}

TEST_F(MoversTest, ALaterTimeScaleControllResetsTheSharedScale) {
    rt().CreateObject("A").AddComponent<ride::TimeScaleControll>();
    ride::TimeScaleControll::Shared(rt())._timeScale = 0.5f;
    rt().Step();
    EXPECT_FLOAT_EQ(rt().GetTime().TimeScale(), 0.5f);
    rt().CreateObject("B").AddComponent<ride::TimeScaleControll>();
    // No frame runs between adding B and this check, so the reset to 1 belongs to adding the
    // component and not to its update.
    EXPECT_FLOAT_EQ(ride::TimeScaleControll::Shared(rt())._timeScale, 1.0f);
}

TEST_F(MoversTest, ChandelierTurnsAboutYAndResets) {
    Load(R"({"objects": [{"id": 1, "name": "Lustra", "transform": {"euler": [10, 0, 0]},
      "components": [{"type": "LustraRotate", "fields": {"speed": -80}}]}]})");
    auto& lustra = Get<ride::LustraRotate>("Lustra");
    rt().RunFrames(2);
    // Two frames at -80 deg/s give 2 x -10 = -20. A remainder forced into 0 to 360 would read 340
    // here.
    EXPECT_FLOAT_EQ(lustra.addRot.y, -20.0f) << "the remainder keeps the sign";
    Vec3 e = Find("Lustra").GetTransform().LocalEulerAngles();
    EXPECT_LT(AngleGap(e.x, 10.0f), 1e-2f);
    // The transform may report this yaw as 340; AngleGap treats that as equal to -20.
    EXPECT_LT(AngleGap(e.y, -20.0f), 1e-2f);
    lustra.Call("ResetRotation");
    EXPECT_EQ(lustra.addRot, Vec3(0.0f));
}

TEST_F(MoversTest, LookAtKeepsOnlyThePitchTowardsTheTarget) {
    Load(R"({"objects": [
      {"id": 1, "name": "Head", "components": [{"type": "LookAt", "fields": {"target": {"object": 2}}}]},
      {"id": 2, "name": "Target", "transform": {"position": [3, -4, 4]}}]})");
    rt().Step();
    auto& look = Get<ride::LookAt>("Head");
    Vec3 e = Find("Head").GetTransform().LocalEulerAngles();
    // Facing the target, 3 across and 4 ahead, would need a yaw of about 36.9 degrees. The
    // expected yaw is -17 and the roll 0, so only the pitch comes from the target.
    EXPECT_LT(AngleGap(e.y, -17.0f), 1e-2f);
    EXPECT_LT(AngleGap(e.z, 0.0f), 1e-2f);
    EXPECT_FLOAT_EQ(look.rotationAngle.y, -17.0f);
    EXPECT_LT(AngleGap(e.x, look.rotationAngle.x), 1e-2f);
    // The target lies 4 below at a horizontal distance of 5, a slope of about 38.7 degrees. The
    // loose bound only proves that some pitch is applied.
    EXPECT_GT(AngleGap(e.x, 0.0f), 1.0f) << "it pitches towards a target below";
}

TEST_F(MoversTest, LayerSwitcherLogsTouches) {
    Load(R"({"objects": [
      {"id": 1, "name": "Door", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
        {"type": "LayerSwitcher"}]},
      {"id": 2, "name": "Wall", "transform": {"position": [0, 0, 10]},
       "components": [{"type": "BoxCollider"}, {"type": "LayerSwitcher"}]},
      {"id": 3, "name": "Wasp", "transform": {"position": [0, 0, 5]},
       "components": [{"type": "SphereCollider", "fields": {"radius": 0.5}},
                      {"type": "Rigidbody", "fields": {"useGravity": false, "isKinematic": true}}]}]})");
    // The wasp starts at z = 5, between the door and the wall, so this frame passes before either
    // touch. Being kinematic and without gravity, it moves only when the test places it.
    rt().Step();
    Find("Wasp").GetTransform().SetPosition(Vec3(0, 0, 0));
    rt().RunFrames(2);
    EXPECT_EQ(log_->Count("trigger _ Door - Wasp"), 1u);
    // With radius 0.5 the wasp now reaches z = 9.7 and touches the wall's solid collider, which
    // logs a collision where the door's trigger logged a trigger message. One count over two
    // frames means that staying in contact adds no second line.
    Find("Wasp").GetTransform().SetPosition(Vec3(0, 0, 9.2f));
    rt().RunFrames(2);
    EXPECT_EQ(log_->Count("Collision -Wall - Wasp"), 1u);
    // Checks only that the method can be called by name; no effect of it is asserted.
    EXPECT_TRUE(Get<ride::LayerSwitcher>("Door").Call("CameraLayerSelection"));
}

}  // namespace
