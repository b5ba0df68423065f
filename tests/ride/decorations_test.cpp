/*
 * Loads small scenes holding a spiral or NY_decal component, runs a frame and checks the ornaments
 * hung below the holder: how many, where, with which mesh, and how long the string under each one
 * is. Expected values are recomputed here from the scene's fields. Further tests feed bad data,
 * which must give one clear message and no ornaments, and the last one checks the decal's count
 * formula alone.
 */
#include <cmath>
#include <string>
#include <vector>

#include "RideFixture.h"
#include "engine/render/MeshFilter.h"
#include "ride/NY_decal.h"
#include "ride/spiral.h"

using engine::Vec3;

namespace {

// Shares the ornament and string templates and the field text that both decoration components
// need.
class DecorationsTest : public RideFixture {
  protected:
    void SetUp() override {
        RideFixture::SetUp();
        // The templates must exist before a scene refers to them. Their uneven scales are
        // deliberate test input: the ornament's 0.25 in y enters the expected sizes, while the
        // string's 3 must be replaced by a computed length.
        WriteAsset("templates/ornament.json", R"({"objects": [{"id": 1, "name": "Ornament",
          "transform": {"scale": [0.5, 0.25, 0.5]},
          "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]}]})");
        WriteAsset("templates/string.json", R"({"objects": [{"id": 1, "name": "String",
          "transform": {"scale": [0.1, 3, 0.2]}}]})");
        WriteAsset("templates/string2.json", R"({"objects": [{"id": 1, "name": "String2"}]})");
    }
    static std::string Common(
        const std::string& meshes = R"(["mesh:sphere", "mesh:box", "mesh:capsule"])") {
        std::string m;
        auto doc = nlohmann::json::parse(meshes);
        for (size_t i = 0; i < doc.size(); ++i)
            m += (i ? "," : "") + std::string("{\"asset\": \"") + doc[i].get<std::string>() + "\"}";
        // A bare run of fields without outer braces or a trailing comma, so callers put their own
        // comma before the next field.
        return R"("prefab": {"asset": "templates/ornament.json"},
          "lines": [{"asset": "templates/string.json"}, {"asset": "templates/string2.json"}],
          "meshs": [)" +
               m + "]";
    }
    std::vector<engine::Transform*> Ornaments(const std::string& holder) {
        // Direct children only; the strings hang one level deeper and are not counted.
        return Find(holder).GetTransform().Children();
    }
};

TEST_F(DecorationsTest, SpiralCountsFollowTheAngleLimit) {
    struct Case {
        int step, max;
        size_t count;
    };
    // Both ends of the range count: 720 / 30 + 1 = 25. A limit of 719 stops at 690 and gives 24, 0
    // still gives the ornament at angle 0, and -1 gives none.
    for (Case c : {Case{30, 720, 25}, Case{30, 719, 24}, Case{30, 0, 1}, Case{90, -1, 0}}) {
        SCOPED_TRACE(c.max);
        Load(R"({"objects": [{"id": 1, "name": "Spiral", "components": [{"type": "spiral",
          "fields": {"a": 1, )" +
             Common() + ", \"repearGrad\": " + std::to_string(c.step) +
             ", \"maxGrad\": " + std::to_string(c.max) + "}}]}]}");
        rt().Step();
        auto& s = Get<ride::spiral>("Spiral");
        EXPECT_EQ(s.coords.size(), c.count);
        EXPECT_EQ(Ornaments("Spiral").size(), c.count);
        // Removed before the next case loads another object with the same name; the step lets the
        // destruction finish.
        rt().Destroy(Find("Spiral"));
        rt().Step();
    }
}

TEST_F(DecorationsTest, SpiralPlacesScalesAndStringsEachOrnament) {
    Load(R"({"objects": [{"id": 1, "name": "Spiral", "transform": {"position": [10, 3, 0]},
      "components": [{"type": "spiral",
      "fields": {"a": 2, "downDistanse": 4, "repearGrad": 90, "maxGrad": 360, )" +
         Common() + "}}]}]}");
    rt().Step();
    auto kids = Ornaments("Spiral");
    ASSERT_EQ(kids.size(), 5u);
    const char* meshNames[] = {"sphere", "box", "capsule", "sphere", "box"};
    for (size_t j = 0; j < kids.size(); ++j) {
        SCOPED_TRACE(j);
        // The radius grows with the angle in radians, times a = 2. For j = 2 the angle is pi, so x
        // is about -6.28, z about 0, and y is -0.5.
        const float theta = 90.0f * j * 0.017453292f;
        const float r = 2 * theta;
        const Vec3 p = kids[j]->LocalPosition();
        EXPECT_NEAR(p.x, std::cos(theta) * r, 1e-4f);
        EXPECT_NEAR(p.y, -(j / 4.0f), 1e-5f);
        EXPECT_NEAR(p.z, std::sin(theta) * r, 1e-4f);
        EXPECT_NEAR(kids[j]->LocalScale().y, 0.25f * 7, 1e-5f);
        auto* filter = kids[j]->Owner().GetComponent<engine::MeshFilter>();
        ASSERT_TRUE(filter && filter->GetMesh());
        EXPECT_EQ(filter->GetMesh(),
                  rt().Assets().Load<engine::Mesh>(std::string("mesh:") + meshNames[j]))
            << "meshes in turn";
        ASSERT_EQ(kids[j]->ChildCount(), 1u);
        engine::Transform* line = kids[j]->GetChild(0);
        EXPECT_EQ(line->Owner().Name(), j % 2 ? "String2" : "String");
        EXPECT_EQ(line->LocalPosition(), Vec3(0.0f));
        // The string inherits the ornament's y scale of 1.75, so its wanted length is divided by
        // that. For j = 2 this is (0.5 + 1.386) / 1.75, about 1.078.
        EXPECT_NEAR(line->LocalScale().y, (j / 4.0f + 1.386f) / (0.25f * 7), 1e-4f);
    }
}

TEST_F(DecorationsTest, LogarithmicSpiralUsesDegreesInTheExponent) {
    Load(R"({"objects": [{"id": 1, "name": "Spiral", "components": [{"type": "spiral",
      "fields": {"a": 1, "b": 0.01, "logSpiral": true, "repearGrad": 90, "maxGrad": 90, )" +
         Common() + "}}]}]}");
    rt().Step();
    auto& s = Get<ride::spiral>("Spiral");
    ASSERT_EQ(s.coords.size(), 2u);
    EXPECT_NEAR(s.coords[0].x, 1.0f, 1e-5f);
    // At 90 degrees the exponent is 0.01 * 90 = 0.9 and the radius about 2.46. Radians would give
    // an exponent near 0.016 and a radius near 1.02.
    EXPECT_NEAR(s.coords[1].y, std::pow(2.7182f, 0.9f), 1e-4f);
}

TEST_F(DecorationsTest, BadSpiralDataIsReportedAndMakesNothing) {
    Load(R"({"objects": [{"id": 1, "name": "Zero", "components": [{"type": "spiral",
        "fields": {"repearGrad": 0, )" +
         Common() + R"(}}]},
      {"id": 2, "name": "NoMeshes", "components": [{"type": "spiral",
        "fields": {"prefab": {"asset": "templates/ornament.json"},
                   "lines": [{"asset": "templates/string.json"}], "meshs": []}}]}]})");
    // A second frame shows that the message is not repeated.
    rt().RunFrames(2);
    EXPECT_EQ(log_->Count("repearGrad must be positive"), 1u);
    EXPECT_EQ(log_->Count("meshs is empty"), 1u);
    EXPECT_TRUE(Ornaments("Zero").empty());
    EXPECT_TRUE(Ornaments("NoMeshes").empty());
}

TEST_F(DecorationsTest, DecalCountsAndPositions) {
    struct Case {
        float max, repeat;
        size_t count;
    };
    // The count is the whole part of max / repeat: 23 / 11.5 gives 2, 35 / 11.5 gives 3 and 10 /
    // 11.5 gives 0. A zero repeat or negative length makes nothing.
    for (Case c : {Case{23, 11.5f, 2}, Case{10, 11.5f, 0}, Case{1, 0, 0}, Case{-5, 1, 0},
                   Case{35, 11.5f, 3}}) {
        SCOPED_TRACE(c.max);
        Load(R"({"objects": [{"id": 1, "name": "Decal", "components": [{"type": "NY_decal",
          "fields": {)" +
             Common() + ", \"MaxDistanse\": " + std::to_string(c.max) +
             ", \"repeatDistanse\": " + std::to_string(c.repeat) +
             R"(, "forwardScale": 2, "downSize": 0.5, "Y_Amplitude": 2, "Z_Amplitude": -1,
             "curveXY": [[0, 1], [1, 3]], "curveXZ": [[0, 0], [0.5, 4]]}}]}]})");
        rt().Step();
        auto& d = Get<ride::NY_decal>("Decal");
        ASSERT_EQ(d.coords.size(), c.count);
        auto kids = Ornaments("Decal");
        ASSERT_EQ(kids.size(), c.count);
        for (size_t i = 0; i < c.count; ++i) {
            // Dividing by the count keeps u below 1. For i = 1 of 3, u is 1/3, so y is 3.33, z is
            // -2.67 and x is 35 / 3 * 2 = 23.33. From u = 0.5 on, curveXZ holds its last value, 4.
            const float u = static_cast<float>(i) / c.count;
            const float y = (1 + 2 * u) * 2;
            const float z = (u >= 0.5f ? 4 : 8 * u) * -1;
            EXPECT_NEAR(kids[i]->LocalPosition().x, c.max / c.count * i * 2, 1e-4f);
            EXPECT_NEAR(kids[i]->LocalPosition().y, -(y + 0.5f), 1e-4f);
            EXPECT_NEAR(kids[i]->LocalPosition().z, z, 1e-4f);
            EXPECT_NEAR(kids[i]->GetChild(0)->LocalScale().y, (y + 0.5f) / (0.25f * 7), 1e-4f);
        }
        rt().Destroy(Find("Decal"));
        rt().Step();
    }
}

TEST_F(DecorationsTest, BadCurveDataIsOneClearLoadError) {
    // Not a list, a key with one number, and keys whose positions run backwards.
    for (const char* curve : {R"("up")", R"([[0, 1], [1]])", R"([[1, 0], [0, 1]])"}) {
        log_->Clear();
        auto doc = nlohmann::json::parse(std::string(R"({"objects": [{"id": 1, "name": "Decal",
          "components": [{"type": "NY_decal", "fields": {"curveXY": )") +
                                         curve + "}}]}]}");
        // Calls the loader directly, because the fixture's Load turns a null root into test
        // failures.
        EXPECT_EQ(engine::SceneLoader::Instantiate(rt(), doc, "bad.json"), nullptr) << curve;
        ASSERT_EQ(log_->Count(engine::LogLevel::Error), 1u) << curve;
        EXPECT_TRUE(log_->Contains("curveXY")) << log_->Lines().back().text;
    }
}

TEST(DecalCount, QuotientTruncatesAndInfiniteCountsAsNegative) {
    EXPECT_EQ(ride::NY_decal::OrnamentCount(23, 11.5f), 2);
    EXPECT_EQ(ride::NY_decal::OrnamentCount(22.9f, 11.5f), 1);
    EXPECT_EQ(ride::NY_decal::OrnamentCount(-23, 11.5f), -2);
    // Here the quotient is infinite, then NaN, then too large for a float. C++ defines no result
    // for converting these to int, so a negative count has to stand for them.
    EXPECT_LT(ride::NY_decal::OrnamentCount(1, 0), 0);
    EXPECT_LT(ride::NY_decal::OrnamentCount(0, 0), 0);
    EXPECT_LT(ride::NY_decal::OrnamentCount(1e30f, 1e-10f), 0);
}

}  // namespace
