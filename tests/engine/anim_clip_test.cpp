/*
 * Follows animation clips from JSON text to the values they write into a running scene. The first
 * tests parse a clip and sample its curves directly, without a player. Later ones put clips into a
 * ClipPlayer, step the runtime and read back transforms or probe fields. Faulty assets, scene data
 * and Animator parameters are checked through the log too, so those tests depend on how many lines
 * a fault produces.
 */
#include <cmath>

#include "anim_fixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"

using namespace engine;

namespace {

using AnimClipTest = AnimFixture;

float AngleY(const Quat& q) { return Math::ToEuler(q).y; }

TEST_F(AnimClipTest, CurvesSampleAtKeysAndBetweenThem) {
    // Two keys share time 1 in the third curve, which makes a jump: sampling at 1 takes the later
    // key, 5, and 1.99 lies between that key and the last, 5 + 0.99 * 2 = 6.98.
    auto clip = Clip(R"({"length": 3, "curves": [
        {"component": "AnimProbe", "field": "value", "keys": [[0, 0], [1, 10], [3, 30]]},
        {"component": "AnimProbe", "field": "flag", "keys": [[0, false], [1, true], [2, false]]},
        {"component": "AnimProbe", "field": "value", "keys": [[0, 1], [1, 1], [1, 5], [2, 7]]}]})");
    const ClipCurve& f = clip->Curves()[0];
    const ClipCurve& b = clip->Curves()[1];
    const ClipCurve& step = clip->Curves()[2];
    struct Case {
        float t, value;
        bool flag;
        float stepValue;
    };
    // Times outside the keys hold the nearest end, so -1 gives the first value and 9 the last.
    // Between keys the first curve is linear: 1.99 is 0.99 s into the 2 s from 10 to 30, hence 10
    // + 20 * 0.495 = 19.9.
    for (const Case& c : {Case{-1, 0, false, 1}, Case{0, 0, false, 1}, Case{0.5f, 5, false, 1},
                          Case{1, 10, true, 5}, Case{1.99f, 19.9f, true, 6.98f},
                          Case{2, 20, false, 7}, Case{3, 30, false, 7}, Case{9, 30, false, 7}}) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(std::get<float>(f.Sample(c.t)), c.value, 1e-4f);
        EXPECT_EQ(std::get<bool>(b.Sample(c.t)), c.flag);  // holds until the next key
        EXPECT_NEAR(std::get<float>(step.Sample(c.t)), c.stepValue, 1e-4f);
    }
}

TEST_F(AnimClipTest, RotationsBlendAsQuaternionsOrEulerAngles) {
    // The number of values after the time decides the interpolation: four make a quaternion key,
    // three make Euler angles in degrees.
    auto clip = Clip(R"({"length": 1, "curves": [
        {"component": "Transform", "field": "localRotation",
         "keys": [[0, 0, 0, 0, 1], [1, 0, 0.70710678, 0, 0.70710678]]},
        {"component": "Transform", "field": "localRotation", "keys": [[0, 0, 0, 0], [1, 0, 360, 0]]}]})");
    const ClipCurve& quat = clip->Curves()[0];
    const ClipCurve& euler = clip->Curves()[1];
    EXPECT_EQ(quat.interp, ClipCurve::Interp::kSlerp);
    EXPECT_EQ(euler.interp, ClipCurve::Interp::kEuler);
    EXPECT_NEAR(AngleY(std::get<Quat>(quat.Sample(0.5f))), 45.0f, 1e-3f);
    EXPECT_NEAR(AngleY(std::get<Quat>(quat.Sample(1.0f))), 90.0f, 1e-3f);
    // Euler keys spin the whole way round rather than taking the short way.
    EXPECT_NEAR(AngleY(std::get<Quat>(euler.Sample(0.25f))), 90.0f, 1e-3f);
    // ToEuler has to report 270 here, not the equivalent -90, because the plain numbers are
    // compared.
    EXPECT_NEAR(AngleY(std::get<Quat>(euler.Sample(0.75f))), 270.0f, 1e-3f);
}

TEST_F(AnimClipTest, PlayerWritesCurvesOnChildPathsAndFields) {
    auto clip = Clip(R"({"name": "move", "length": 1, "curves": [
        {"path": "Body/Wing", "component": "Transform", "field": "localPosition",
         "keys": [[0, 0, 0, 0], [1, 2, 4, 8]]},
        {"path": "Body/Wing", "component": "Transform", "field": "localScale",
         "keys": [[0, 1, 1, 1], [1, 3, 3, 3]]},
        {"component": "AnimProbe", "field": "offset", "keys": [[0, 0, 0, 0], [1, 1, 1, 1]]},
        {"component": "AnimProbe", "field": "tint", "keys": [[0, 1, 1, 1, 1], [1, 0, 0, 0, 0]]},
        {"component": "AnimProbe", "field": "flag", "keys": [[0, false], [0.5, true]]}]})");
    ClipPlayer& player = MakePlayer({clip});
    // The clip's path starts below the player's own object, so Body becomes its child and Wing a
    // child of Body. Both exist before Play.
    SceneObject& body = rt().CreateObject("Body", &player.GetTransform());
    SceneObject& wing = rt().CreateObject("Wing", &body.GetTransform());
    ASSERT_TRUE(player.Play("move"));
    // A quarter into the clip the position is (2, 4, 8) * 0.25, the scale 1 + 2 * 0.25 = 1.5 and
    // the tint 1 - 0.25 = 0.75. The flag keeps its first key until 0.5, which the next step
    // reaches exactly.
    rt().Step(0.25);
    EXPECT_EQ(wing.GetTransform().LocalPosition(), Vec3(0.5f, 1, 2));
    EXPECT_EQ(wing.GetTransform().LocalScale(), Vec3(1.5f));
    EXPECT_EQ(probe_->offset, Vec3(0.25f));
    EXPECT_EQ(probe_->tint, Vec4(0.75f));
    EXPECT_FALSE(probe_->flag);
    rt().Step(0.25);
    EXPECT_TRUE(probe_->flag);
    rt().Step(5.0);  // clamps at the end of a once clip
    EXPECT_EQ(wing.GetTransform().LocalPosition(), Vec3(2, 4, 8));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(log_->Count(LogLevel::Warning), 0u);
}

TEST_F(AnimClipTest, BadClipAssetsLogOneLineNamingTheAsset) {
    WriteAsset("clips/malformed.json", R"({"length": 1, "curves": [)");
    WriteAsset("clips/field.json", R"({"length": 1, "curves": [
        {"component": "AnimProbe", "field": "speed", "keys": [[0, 1]]}]})");
    WriteAsset("clips/type.json", R"({"length": 1, "curves": [
        {"component": "Nope", "field": "x", "keys": [[0, 1]]}]})");
    // Unlike speed above, label is a registered field, but its string type can't be animated, so
    // the reason differs from that of a missing field.
    WriteAsset("clips/opaque.json", R"({"length": 1, "curves": [
        {"component": "AnimProbe", "field": "label", "keys": [[0, 1]]}]})");
    WriteAsset("clips/keys.json", R"({"length": 1, "curves": [
        {"component": "AnimProbe", "field": "offset", "keys": [[0, 1, 2]]}]})");
    WriteAsset("clips/backwards.json", R"({"length": 1, "curves": [
        {"component": "AnimProbe", "field": "value", "keys": [[1, 1], [0, 2]]}]})");
    WriteAsset("clips/wrap.json", R"({"length": 1, "wrap": "pingpong"})");
    WriteAsset("clips/loop0.json", R"({"length": 0, "wrap": "loop"})");
    WriteAsset("clips/event.json", R"({"length": 1, "events": [{"time": 0.5}]})");
    WriteAsset("clips/late.json", R"({"length": 1, "events": [{"time": 1.5, "method": "Mark"}]})");
    struct Case {
        const char* path;
        const char* reason;
    };
    for (const Case& c :
         {Case{"clips/missing.json", "cannot open"}, Case{"clips/malformed.json", "malformed JSON"},
          Case{"clips/field.json", "has no field 'speed'"},
          Case{"clips/type.json", "unknown component type 'Nope'"},
          Case{"clips/opaque.json", "cannot be animated"},
          Case{"clips/keys.json", "expected [time, 3 values]"},
          Case{"clips/backwards.json", "must not go backwards"},
          Case{"clips/wrap.json", "pingpong"}, Case{"clips/loop0.json", "length above 0"},
          Case{"clips/event.json", "\"method\""}, Case{"clips/late.json", "outside the clip"}}) {
        SCOPED_TRACE(c.path);
        // Cleared per case so that the line count belongs to this load alone. The ASSERT on that
        // count also guards the [0] lookups after it.
        log_->Clear();
        EXPECT_FALSE(rt().Assets().Load<AnimationClip>(c.path));
        ASSERT_EQ(log_->Lines().size(), 1u);
        EXPECT_NE(log_->Lines()[0].text.find(c.path), std::string::npos) << log_->Lines()[0].text;
        EXPECT_NE(log_->Lines()[0].text.find(c.reason), std::string::npos) << log_->Lines()[0].text;
    }
}

TEST_F(AnimClipTest, SceneDataReferencesClipsAndABadOneLeavesTheRestRunning) {
    // The clip carries no name in its JSON, yet the scene below plays it as "wings", the stem of
    // its file name.
    WriteAsset("clips/wings.json", R"({"length": 1, "wrap": "loop", "curves": [
        {"component": "AnimProbe", "field": "value", "keys": [[0, 0], [1, 1]]}]})");
    // The missing clip stands ahead of the good one, so the player has to pass over it and still
    // find the clip that playOnStart names.
    const char* scene = R"({"objects": [{"id": 1, "name": "Wasp", "components": [
        {"type": "AnimProbe"},
        {"type": "ClipPlayer", "fields": {"playOnStart": "wings",
            "clips": [{"asset": "clips/missing.json"}, {"asset": "clips/wings.json"}]}},
        {"type": "Animator", "fields": {"parameters": {"FlySpeed": 2},
            "speedRules": [{"parameter": "FlySpeed", "scale": 0.5}]}}]}]})";
    SceneObject* wasp = SceneLoader::Instantiate(rt(), nlohmann::json::parse(scene), "wasp.json");
    ASSERT_TRUE(wasp);
    EXPECT_EQ(log_->Count("clips/missing.json"), 1u);
    auto* player = wasp->GetComponent<ClipPlayer>();
    auto* animator = wasp->GetComponent<Animator>();
    ASSERT_TRUE(player && animator);
    EXPECT_TRUE(player->IsPlaying("wings"));
    EXPECT_FLOAT_EQ(player->Speed(), 1.0f);  // FlySpeed 2 x 0.5
    rt().Step(0.25);
    EXPECT_FLOAT_EQ(wasp->GetComponent<AnimProbe>()->value, 0.25f);
    animator->SetFloat("FlySpeed", 4);  // wings beat twice as fast
    rt().Step(0.25);
    // 0.25 s at speed 1 plus 0.25 s at speed 4 * 0.5 = 2 gives 0.75.
    EXPECT_FLOAT_EQ(player->ClipTime("wings"), 0.75f);
}

TEST_F(AnimClipTest, AnimatorParametersAndUnknownNamesWarnOnce) {
    SceneObject& o = rt().CreateObject("Wasp");
    auto& animator = o.AddComponent<Animator>();
    animator.AddParameter("Direction", 0.5f);
    animator.SetFloat("Direction", -1);
    EXPECT_FLOAT_EQ(animator.GetFloat("Direction"), -1.0f);
    // Setting an undeclared name doesn't create it: it reads back as 0, and two sets and a get
    // share a single warning.
    animator.SetFloat("Nope", 3);
    animator.SetFloat("Nope", 4);
    EXPECT_FLOAT_EQ(animator.GetFloat("Nope"), 0.0f);
    EXPECT_FALSE(animator.HasParameter("Nope"));
    EXPECT_EQ(log_->Count("no parameter 'Nope'"), 1u);
}

}  // namespace
