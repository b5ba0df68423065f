/*
 * Pins the shipped animation tables to known frame values and checks how BakedTable refuses or
 * shares its data. The profile tests read real JSON from the asset folder, parse it directly and
 * compare stretches of frames that hold still, plus a few frames in motion. The parse test feeds
 * hand-made text through the same entry point, and the load test goes through a Runtime's asset
 * store instead. A table has 560 entries, frames 0 to 559, held as four floats whatever its kind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "baked/BakedTable.h"
#include "engine/Engine.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"

namespace {

using baked::BakedTable;

// A file that cannot be opened leaves the text empty, so it shows up as a parse failure here. The
// failure is reported without stopping and null is returned, so callers must assert the pointer
// before using it.
std::shared_ptr<const BakedTable> RealTable(const std::string& track) {
    const char* root = std::getenv("WASP_ASSETS");
    std::ifstream in(std::string(root ? root : "assets") + "/baked/" + track + ".json");
    std::stringstream text;
    text << in.rdbuf();
    auto table = BakedTable::Parse(text.str());
    EXPECT_TRUE(table) << track << ": " << table.Error();
    return table.ValueOr(nullptr);
}

constexpr float kTol = 1e-5f;

// Both ends of the range are included. Components that a kind does not use are compared too and
// must be 0, which is why a visible bool is expected as {1, 0, 0, 0}. ASSERT_NEAR leaves this
// helper at the first mismatch but does not stop the calling test.
void ExpectConstant(const BakedTable& t, int from, int to, glm::vec4 v, const char* what) {
    for (int f = from; f <= to; ++f)
        for (int c = 0; c < 4; ++c)
            ASSERT_NEAR(t.Values()[f][c], v[c], kTol) << what << " frame " << f << " comp " << c;
}

TEST(BakedTableProfile, PhoneVisibilityAndPose) {
    auto vis = RealTable("phone_Renderer_enabled");
    ASSERT_TRUE(vis);
    EXPECT_EQ(vis->GetKind(), BakedTable::Kind::kBool);
    // The two ranges meet without a gap, so the switch is pinned to frame 401 exactly.
    ExpectConstant(*vis, 0, 400, {1, 0, 0, 0}, "visible");
    ExpectConstant(*vis, 401, 559, {0, 0, 0, 0}, "hidden");

    auto pos = RealTable("phone_Transform_localPosition");
    ASSERT_TRUE(pos);
    ExpectConstant(*pos, 0, 100, {0.872f, 0, 0, 0}, "start");
    ExpectConstant(*pos, 380, 559, {0.02f, 0, 0, 0}, "settled");
    // Starts above the track's first value, 0.872, so the minimum comes from the table. The phone
    // dips slightly below zero before it settles at 0.02, and a clamped or smoothed table would
    // lose that dip.
    float lowest = 1;
    for (const auto& v : pos->Values()) {
        lowest = std::min(lowest, v.x);
        EXPECT_EQ(v.y, 0);
        EXPECT_EQ(v.z, 0);
    }
    EXPECT_NEAR(lowest, -0.00232f, kTol);

    auto rot = RealTable("phone_Transform_localRotation");
    ASSERT_TRUE(rot);
    // Quaternions are stored in x, y, z, w order, as the identity {0, 0, 0, 1} in the camera test
    // shows.
    ExpectConstant(*rot, 0, 49, {-0.707106f, 0, -0.001327f, 0.707106f}, "lying");
    ExpectConstant(*rot, 101, 559, {-0.5f, -0.5f, 0.5f, 0.5f}, "turned");
}

TEST(BakedTableProfile, CameraFlight) {
    auto pos = RealTable("Main_Camera_Transform_localPosition");
    ASSERT_TRUE(pos);
    ExpectConstant(*pos, 0, 101, {0, -0.1f, -6, 0}, "start");
    ExpectConstant(*pos, 138, 151, {-3.32f, 5.95f, -6.44f, 0}, "up");
    ExpectConstant(*pos, 251, 356, {-8.53f, 0.8f, -6, 0}, "side");
    // Frames between the constant stretches are in motion; this one is sampled from the move
    // between "side" and "end".
    EXPECT_NEAR(pos->Values()[381].z, -8.048965f, kTol);
    ExpectConstant(*pos, 431, 559, {-8.54f, 0, -5.91f, 0}, "end");

    auto rot = RealTable("Main_Camera_Transform_localRotation");
    ASSERT_TRUE(rot);
    ExpectConstant(*rot, 0, 101, {0, 0, 0, 1}, "identity");
    EXPECT_NEAR(rot->Values()[137].x, 0.406138f, kTol);
    EXPECT_NEAR(rot->Values()[201].y, -0.260162f, kTol);
    EXPECT_NEAR(rot->Values()[201].z, 0.175003f, kTol);
    ExpectConstant(*rot, 251, 351, {0.119145f, 0, 0, 0.992877f}, "tilted");
    ExpectConstant(*rot, 378, 559, {0, 0, 0, 1}, "level");
    // Compares the squared length with 1, since an entry that is not a unit quaternion would not
    // be a pure rotation.
    for (const auto& q : rot->Values())
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f);
}

TEST(BakedTableProfile, DisplayBlendsRiseSmoothly) {
    // The head values start at riseFirst and the tail values end at riseLast; before and after the
    // rise the blend is exactly 0 and 1.
    struct Case {
        const char* track;
        int riseFirst, riseLast;
        std::vector<float> head, tail;
    };
    const Case cases[] = {
        {"Main_Camera_GameDisplayScript_t",
         352,
         369,
         {0.000228f, 0.012067f, 0.040338f},
         {0.975303f, 0.995863f}},
        {"Main_Camera_GameDisplayScript_texT",
         465,
         491,
         {0.00137f, 0.009795f, 0.025383f},
         {0.989796f, 0.99847f}},
    };
    for (const auto& c : cases) {
        auto t = RealTable(c.track);
        ASSERT_TRUE(t);
        ExpectConstant(*t, 0, c.riseFirst - 1, {0, 0, 0, 0}, c.track);
        ExpectConstant(*t, c.riseLast + 1, 559, {1, 0, 0, 0}, c.track);
        for (size_t i = 0; i < c.head.size(); ++i)
            EXPECT_NEAR(t->Values()[c.riseFirst + i].x, c.head[i], kTol) << c.track;
        // With riseLast 369 and two tail values the indices are 368 and 369.
        for (size_t i = 0; i < c.tail.size(); ++i)
            EXPECT_NEAR(t->Values()[c.riseLast - c.tail.size() + 1 + i].x, c.tail[i], kTol)
                << c.track;
        // The bounds take in the step up from the last 0 and the step onto the first 1, so the
        // rise must be strict across both joins.
        for (int f = c.riseFirst; f <= c.riseLast + 1; ++f)
            EXPECT_GT(t->Values()[f].x, t->Values()[f - 1].x) << c.track << " frame " << f;
    }
}

// The expected reasons also fix the order of the checks: an unknown kind with an empty list is
// reported as the kind, and a wrong count is reported before the values are looked at.
TEST(BakedTableParse, BadDataIsRefusedWithAReason) {
    struct Case {
        std::string text;
        std::string reason;
    };
    // Builds a list of 560 ones, long enough to pass the count check and reach the check of the
    // value type.
    std::string ok560 = "[";
    for (int i = 0; i < 560; ++i) ok560 += (i ? ",1" : "1");
    ok560 += "]";
    std::string short3 = "[1,2,3]";
    const Case cases[] = {
        {"not json", "not a JSON object"},
        {"{\"values\": []}", "no \"kind\""},
        {"{\"kind\": \"colour\", \"values\": []}", "unknown kind 'colour'"},
        {"{\"kind\": \"float\"}", "no \"values\" array"},
        {"{\"kind\": \"float\", \"values\": " + short3 + "}", "holds 3 values, not 560"},
        {"{\"kind\": \"bool\", \"values\": " + ok560 + "}", "value 0 is not a bool"},
    };
    for (const auto& c : cases) {
        auto t = BakedTable::Parse(c.text);
        EXPECT_FALSE(t);
        EXPECT_EQ(t.Error(), c.reason);
    }
    // The list refused as bool is accepted as float, so it was the declared kind that made it bad.
    auto t = BakedTable::Parse("{\"kind\": \"float\", \"values\": " + ok560 + "}");
    ASSERT_TRUE(t) << t.Error();
    EXPECT_EQ((*t)->Values().size(), 560u);
}

TEST(BakedTableLoad, SharedOncePerRunAndMissingIsEmpty) {
    engine::RuntimeOptions o;
    const char* root = std::getenv("WASP_ASSETS");
    o.assetsDir = root ? root : "assets";
    o.logToStderr = false;
    engine::Runtime rt(o, engine::Engine::Modules());
    auto a = BakedTable::Load(rt.Assets(), "baked/phone_Renderer_enabled.json");
    auto b = BakedTable::Load(rt.Assets(), "baked/phone_Renderer_enabled.json");
    ASSERT_TRUE(a);
    // Equal addresses show that the second load shares the first table while that one is still
    // held.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_FALSE(BakedTable::Load(rt.Assets(), "baked/none.json"));
}

}  // namespace
