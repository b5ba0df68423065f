/*
 * Plays the baked animation components on a small scene and checks what they write to transforms,
 * a renderer and the display script. The fixture writes synthetic tables as assets, the scene is
 * then built, and running frames makes the tracks take a start time and turn elapsed time into a
 * table position. That position is a lower entry, an upper entry and a blend factor, and the
 * checks recompute the expected values from the same formulas that filled the tables. Tests that
 * alter a table or the time step do so before running frames. The last test calls the position
 * rule directly, without a scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "baked/GameDisplayScript.h"
#include "baked/Main_Camera_GameDisplayScript_t.h"
#include "baked/Main_Camera_GameDisplayScript_texT.h"
#include "baked/Main_Camera_Transform_localPosition.h"
#include "baked/Main_Camera_Transform_localRotation.h"
#include "baked/RegisterTypes.h"
#include "baked/phone_Renderer_enabled.h"
#include "baked/phone_Transform_localPosition.h"
#include "baked/phone_Transform_localRotation.h"
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::Math;
using engine::Quat;
using engine::Vec3;

// Small synthetic tables whose every entry differs, so a wrong frame or blend shows.
Vec3 PosAt(int i) { return Vec3(0.5f + i, -0.25f * i - 1.0f, 2.0f); }
Vec3 CamPosAt(int i) { return Vec3(-3.0f, 0.1f * i, -6.0f - 0.01f * i); }
Quat RotAt(int i) { return Math::AngleAxis(0.3f * i, Vec3(0, 1, 0)); }
// Turns about a different axis from the phone's rotation, so a mix-up of the two rotation tables
// shows.
Quat CamRotAt(int i) { return Math::AngleAxis(0.2f * i, Vec3(1, 0, 0)); }
// Neighbouring entries alternate, so taking the upper frame instead of the lower one gives the
// opposite answer.
bool VisibleAt(int i) { return i % 2 == 0; }
float TAt(int i) { return 0.25f + 0.001f * i; }
// Falls while the other blend rises, which tells the two float tracks apart in direction as well
// as value.
float TexTAt(int i) { return 0.5f - 0.0005f * i; }

class BakedTrackTest : public EngineFixture {
  protected:
    // The base fixture comes first because the runtime and the asset folder are used right after
    // it. The files are complete before a test adds a track, and a test can still replace or
    // delete one before it calls Make.
    void SetUp() override {
        EngineFixture::SetUp();
        baked::RegisterTypes(rt().Types());
        Table("phone_Renderer_enabled", "bool", [](int i) { return nlohmann::json(VisibleAt(i)); });
        Table("phone_Transform_localPosition", "vector3", [](int i) { return Json(PosAt(i)); });
        Table("phone_Transform_localRotation", "quaternion", [](int i) { return Json(RotAt(i)); });
        Table("Main_Camera_Transform_localPosition", "vector3",
              [](int i) { return Json(CamPosAt(i)); });
        Table("Main_Camera_Transform_localRotation", "quaternion",
              [](int i) { return Json(CamRotAt(i)); });
        Table("Main_Camera_GameDisplayScript_t", "float",
              [](int i) { return nlohmann::json(TAt(i)); });
        Table("Main_Camera_GameDisplayScript_texT", "float",
              [](int i) { return nlohmann::json(TexTAt(i)); });
    }
    // The braces make a JSON array of numbers, the form in which vector and quaternion entries are
    // stored.
    static nlohmann::json Json(Vec3 v) { return {v.x, v.y, v.z}; }
    static nlohmann::json Json(Quat q) { return {q.x, q.y, q.z, q.w}; }
    // Writes exactly 560 entries, the count the table parser insists on; a shorter list would be
    // refused as a whole.
    void Table(const std::string& track, const std::string& kind,
               const std::function<nlohmann::json(int)>& value) {
        // Pairs that begin with a string become the members of a JSON object, so this is an object
        // with two keys and not an array.
        nlohmann::json doc = {{"kind", kind}, {"values", nlohmann::json::array()}};
        for (int i = 0; i < 560; ++i) doc["values"].push_back(value(i));
        WriteAsset("baked/" + track + ".json", doc.dump());
    }

    // Borrowed pointers to what Make creates; nothing is freed through them.
    struct Scene {
        engine::SceneObject* phone = nullptr;
        engine::SceneObject* camera = nullptr;
        engine::MeshRenderer* renderer = nullptr;
        baked::GameDisplayScript* display = nullptr;
        baked::phone_Renderer_enabled* visible = nullptr;
        baked::phone_Transform_localPosition* pos = nullptr;
        baked::phone_Transform_localRotation* rot = nullptr;
        baked::Main_Camera_Transform_localPosition* camPos = nullptr;
        baked::Main_Camera_Transform_localRotation* camRot = nullptr;
        baked::Main_Camera_GameDisplayScript_t* t = nullptr;
        baked::Main_Camera_GameDisplayScript_texT* texT = nullptr;
    };
    Scene Make() {
        Scene s;
        s.phone = &rt().CreateObject("phone");
        // No entry of the position table has 9 in z, where it is 2 throughout, so an untouched
        // phone can be told from an animated one.
        s.phone->GetTransform().SetLocalPosition({9, 9, 9});
        s.renderer = &s.phone->AddComponent<engine::MeshRenderer>();
        s.visible = &s.phone->AddComponent<baked::phone_Renderer_enabled>();
        s.pos = &s.phone->AddComponent<baked::phone_Transform_localPosition>();
        s.rot = &s.phone->AddComponent<baked::phone_Transform_localRotation>();
        s.camera = &rt().CreateObject("Main Camera");
        s.display = &s.camera->AddComponent<baked::GameDisplayScript>();
        s.camPos = &s.camera->AddComponent<baked::Main_Camera_Transform_localPosition>();
        s.camRot = &s.camera->AddComponent<baked::Main_Camera_Transform_localRotation>();
        s.t = &s.camera->AddComponent<baked::Main_Camera_GameDisplayScript_t>();
        s.texT = &s.camera->AddComponent<baked::Main_Camera_GameDisplayScript_texT>();
        return s;
    }

    // Every track of the scene against the blend of entries i0 and i0 + 1 by f.
    void ExpectAt(const Scene& s, int i0, float f, float tol) {
        // At a factor of 0 the upper entry is the lower one, the same rule the position test
        // expects at frame 0.
        const int i1 = f > 0.0f ? i0 + 1 : i0;
        // With equal ends and a factor of 0 this returns the first value exactly, so a tolerance
        // of 0 can be used. Half way between entries 10 and 11 the phone's x is 10.5 + (11.5 -
        // 10.5) * 0.5 = 11.
        const auto lerp = [f](auto a, auto b) { return a + (b - a) * f; };
        const Vec3 p = s.phone->GetTransform().LocalPosition();
        const Vec3 pe = lerp(PosAt(i0), PosAt(i1));
        const Vec3 c = s.camera->GetTransform().LocalPosition();
        const Vec3 ce = lerp(CamPosAt(i0), CamPosAt(i1));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p[k], pe[k], tol) << "phone position " << k;
            EXPECT_NEAR(c[k], ce[k], tol) << "camera position " << k;
        }
        // Rotations are compared by the angle between them, under a fixed bound of their own,
        // because the caller's tolerance is meant for plain components and may be 0.
        EXPECT_LT(Math::Angle(s.phone->GetTransform().LocalRotation(),
                              Math::Slerp(RotAt(i0), RotAt(i1), f)),
                  0.01f);
        EXPECT_LT(Math::Angle(s.camera->GetTransform().LocalRotation(),
                              Math::Slerp(CamRotAt(i0), CamRotAt(i1), f)),
                  0.01f);
        EXPECT_NEAR(s.display->t, lerp(TAt(i0), TAt(i1)), tol);
        EXPECT_NEAR(s.display->texT, lerp(TexTAt(i0), TexTAt(i1)), tol);
        EXPECT_EQ(s.renderer->Enabled(), VisibleAt(i0)) << "the bool track takes the lower frame";
    }
};

TEST_F(BakedTrackTest, FirstFrameWritesFrameZeroExactly) {
    Scene s = Make();
    // Entry 0 is visible, so the renderer starts disabled to prove that the track switched it on.
    s.renderer->SetEnabled(false);
    rt().RunFrames(1);
    EXPECT_EQ(s.pos->numFrame, 0.0f);
    EXPECT_EQ(s.pos->deltaTime, 0.016666668f);
    // The start is the time of the track's own first frame, which makes the elapsed time, and so
    // the frame number, 0 there.
    EXPECT_EQ(s.pos->startTime, static_cast<float>(rt().GetTime().time));
    EXPECT_EQ(s.phone->GetTransform().LocalPosition(), PosAt(0));
    EXPECT_EQ(s.camera->GetTransform().LocalPosition(), CamPosAt(0));
    EXPECT_EQ(s.display->t, TAt(0));
    EXPECT_EQ(s.display->texT, TexTAt(0));
    EXPECT_TRUE(s.renderer->Enabled());
    ExpectAt(s, 0, 0.0f, 0.0f);
    EXPECT_EQ(s.pos->animVar.size(), 560u);
}

TEST_F(BakedTrackTest, HalfWayBetweenFramesBlendsAndTheBoolTakesTheLowerFrame) {
    rt().GetTime().fixedRawStep = 10.5f / 60.0f;  // the second frame is 10.5 frames later
    Scene s = Make();
    // The first frame fixes the start time and the second moves 0.175 s on, so two are needed to
    // reach a blended position.
    rt().RunFrames(2);
    EXPECT_NEAR(s.pos->numFrame, 10.5f, 1e-3f);
    ExpectAt(s, 10, 0.5f, 2e-3f);
    // Entry 10 shows the phone, entry 11 hides it.
    EXPECT_TRUE(s.renderer->Enabled());
}

TEST_F(BakedTrackTest, LongAfterTheEndHoldsAt55899) {
    rt().GetTime().fixedRawStep = 1.0f;
    Scene s = Make();
    rt().RunFrames(30);  // 29 s after the start, far past frame 559
    // 29 s would be frame 1740. The position is held at 558.99, just short of the last entry, so
    // the lower entry is 558 and the upper one, 559, still lies inside the table.
    for (float n : {s.visible->numFrame, s.pos->numFrame, s.rot->numFrame, s.camPos->numFrame,
                    s.camRot->numFrame, s.t->numFrame, s.texT->numFrame})
        EXPECT_FLOAT_EQ(n, 558.99f);
    ExpectAt(s, 558, 0.99f, 2e-3f);
    EXPECT_TRUE(s.renderer->Enabled()) << "entry 558, not 559";
    const Vec3 p = s.phone->GetTransform().LocalPosition();
    // Writes the blend out as weights, apart from the helper's formula: 0.01 * 558.5 + 0.99 *
    // 559.5 = 559.49.
    EXPECT_NEAR(p.x, 0.01f * PosAt(558).x + 0.99f * PosAt(559).x, 1e-3f);
}

TEST_F(BakedTrackTest, TimeScaleSlowsEveryTrackAlike) {
    Scene s = Make();  // raw step 0.125 s
    rt().RunFrames(1);
    // Set after the first frame, when the tracks already have their start time, so the change
    // affects the steps that follow and not the start.
    rt().GetTime().SetTimeScale(0.5f);
    rt().RunFrames(6);  // 0.375 s of scaled time: frame 22.5, not 45
    for (float n : {s.visible->numFrame, s.pos->numFrame, s.rot->numFrame, s.camPos->numFrame,
                    s.camRot->numFrame, s.t->numFrame, s.texT->numFrame})
        EXPECT_NEAR(n, 22.5f, 1e-3f);
    ExpectAt(s, 22, 0.5f, 2e-3f);
}

TEST_F(BakedTrackTest, TracksStartedLaterRunOnTheirOwnClock) {
    Scene s = Make();
    rt().RunFrames(4);
    // A second track of the same type on the same object, while the first is still running.
    auto& late = s.phone->AddComponent<baked::phone_Transform_localPosition>();
    rt().RunFrames(1);
    EXPECT_EQ(late.numFrame, 0.0f);
    // By now the earlier track has run four steps of 0.125 s and stands at entry 30. Finding entry
    // 0 means that the late track's write is the one that lasts.
    EXPECT_EQ(s.phone->GetTransform().LocalPosition(), PosAt(0));
}

TEST_F(BakedTrackTest, MissingOrBadTableLeavesThePropertyAloneWithOneError) {
    // Wrong in two ways: one entry instead of 560, and two components in it instead of three. The
    // file must be replaced before the tracks run.
    WriteAsset("baked/phone_Transform_localPosition.json",
               R"({"kind": "vector3", "values": [[1,2]]})");
    std::filesystem::remove(root_ / "assets" / "baked" / "Main_Camera_GameDisplayScript_t.json");
    Scene s = Make();
    // The deleted table would have written about 0.25 in these first frames, so a surviving 0.75
    // shows that nothing was written.
    s.display->t = 0.75f;
    // Several frames, so that an error repeated on each one would push the log counts below past
    // 1. They also carry the working tracks to entry 15, two steps of 7.5 frames after the start.
    rt().RunFrames(3);
    EXPECT_EQ(s.phone->GetTransform().LocalPosition(), Vec3(9, 9, 9));
    EXPECT_EQ(s.display->t, 0.75f);
    EXPECT_TRUE(s.pos->animVar.empty());
    EXPECT_EQ(log_->Count("phone_Transform_localPosition: no table"), 1u);
    EXPECT_EQ(log_->Count("Main_Camera_GameDisplayScript_t: no table"), 1u);
    // The other tracks play on.
    EXPECT_NEAR(s.camera->GetTransform().LocalPosition().y, CamPosAt(15).y, 1e-3f);
}

// Covers the start, a plain blend, the last blend below the hold and two times past it. Frame
// 558.5 is still blended as it is, while 559.5 and 5000 both end at entry 558 with a factor of
// 0.99.
TEST(BakedFrame, PositionRuleAtTheEdges) {
    const float dt = 0.016666668f;
    struct Case {
        float elapsedFrames;
        size_t i0, i1;
        float f;
    } cases[] = {{0, 0, 0, 0},
                 {10.5f, 10, 11, 0.5f},
                 {558.5f, 558, 559, 0.5f},
                 {559.5f, 558, 559, 0.99f},
                 {5000, 558, 559, 0.99f}};
    for (const Case& c : cases) {
        // The arguments are the current time, the start time, the length of a frame and the entry
        // count. Elapsed frames are turned into seconds first, so the division back may round,
        // which the tolerance on the factor allows for.
        const auto p = baked::BakedFrameAt(c.elapsedFrames * dt, 0.0f, dt, 560);
        EXPECT_EQ(p.i0, c.i0) << c.elapsedFrames;
        EXPECT_EQ(p.i1, c.i1) << c.elapsedFrames;
        EXPECT_NEAR(p.f, c.f, 0.01f) << c.elapsedFrames;
    }
}

}  // namespace
