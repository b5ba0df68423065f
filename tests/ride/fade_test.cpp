/*
 * Drives the screen fade and the tinted sphere through a loaded scene, one fixed frame at a time,
 * and compares the alpha they write with exact values. SetUp stores the fade material, loads the
 * rig and keeps pointers to its two components; Alpha and Tint read those components' materials
 * back. Tests start a fade or sphere cue, step the runtime and sample after each frame, so the
 * expected numbers depend on the step length. The default step is 0.125 s, and the sphere tests
 * set their own.
 */
#include <vector>

#include "RideFixture.h"
#include "engine/render/Material.h"
#include "ride/FadeScript.h"
#include "ride/WhiteSphere.h"

namespace {

const char* kRig = R"({"objects": [
  {"id": 1, "name": "Rig", "components": [
    {"type": "FadeScript", "fields": {"fadeObj": {"object": 2}, "timeFadeIn": 0.5,
                                      "timeFadeOut": 1}},
    {"type": "WhiteSphere", "fields": {"whiteSphere": {"object": 3}}}]},
  {"id": 2, "name": "Fade", "components": [{"type": "MeshFilter", "fields": {"mesh": {"asset": "mesh:quad"}}},
    {"type": "MeshRenderer", "fields": {"material": {"asset": "materials/fade.json"}}}]},
  {"id": 3, "name": "Sphere", "components": [{"type": "MeshRenderer"}]}]})";

class FadeTest : public RideFixture {
  protected:
    void SetUp() override {
        RideFixture::SetUp();
        // The rig names this asset by path, so it has to exist before Load. Its three unequal
        // colour channels let the fade-out test notice if a fade changes more than alpha.
        WriteAsset("materials/fade.json",
                   R"({"shader": "transparent", "colors": {"_Color": [0.1, 0.2, 0.3, 1]}})");
        Load(kRig);
        fade = &Get<ride::FadeScript>("Rig");
        sphere = &Get<ride::WhiteSphere>("Rig");
    }
    float Alpha() { return fade->Mat()->GetColor().a; }
    float Tint() { return sphere->WhiteMat()->GetColor(engine::Material::kTintColor).a; }
    ride::FadeScript* fade = nullptr;
    ride::WhiteSphere* sphere = nullptr;
};

TEST_F(FadeTest, FadeOutRampsEachFrameThenHidesTheFadeObject) {
    // Alpha dereferences the material, so a null one must stop the test here.
    ASSERT_NE(fade->Mat(), nullptr);
    rt().Step();
    fade->StartSequence(fade->FadeOut());
    EXPECT_TRUE(Find("Fade").ActiveSelf());
    std::vector<float> alphas;
    // The bound of 12 ends the loop even if the object is never hidden; the size check below then
    // fails because nine samples are expected.
    for (int i = 0; i < 12 && Find("Fade").ActiveSelf(); ++i) {
        rt().Step();
        alphas.push_back(Alpha());
    }
    // timer 0.125 .. 1.0 stays within the duration; 1.125 writes once more and hides.
    const std::vector<float> expected = {0.875f, 0.75f,  0.625f, 0.5f,   0.375f,
                                         0.25f,  0.125f, 0.0f,   -0.125f};
    ASSERT_EQ(alphas.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(alphas[i], expected[i]) << i;
    EXPECT_FALSE(Find("Fade").ActiveSelf());
    const engine::Color c = fade->Mat()->GetColor();
    EXPECT_FLOAT_EQ(c.r, 0.1f);
    EXPECT_FLOAT_EQ(c.g, 0.2f);
    EXPECT_FLOAT_EQ(c.b, 0.3f);
}

TEST_F(FadeTest, FadeInCoversAndLeavesTheFadeObjectShown) {
    Find("Fade").SetActive(false);
    rt().Step();
    // Starting by name must show the object at once, before a frame runs, while alpha stays at the
    // old 1.0.
    fade->Call("FadeIn");
    EXPECT_TRUE(Find("Fade").ActiveSelf());
    EXPECT_FLOAT_EQ(Alpha(), 1.0f) << "the starting frame keeps the previous alpha";
    std::vector<float> alphas;
    // Each frame adds 0.125 / 0.5 = 0.25. The fourth sample is 1.0, the fifth overshoots to 1.25,
    // and three further frames show that the value holds.
    for (int i = 0; i < 8; ++i) {
        rt().Step();
        alphas.push_back(Alpha());
    }
    EXPECT_FLOAT_EQ(alphas[0], 0.25f);
    EXPECT_FLOAT_EQ(alphas[3], 1.0f);
    EXPECT_FLOAT_EQ(alphas[4], 1.25f) << "the last step overshoots by one frame's share";
    EXPECT_FLOAT_EQ(alphas[7], 1.25f) << "and then it stops";
    EXPECT_TRUE(Find("Fade").ActiveSelf());
}

TEST_F(FadeTest, AFadeObjectWithoutARendererIsReportedAndTheFadesStillEnd) {
    Load(R"({"objects": [{"id": 1, "name": "Bare", "components": [
      {"type": "FadeScript", "fields": {"fadeObj": {"object": 2}}}]},
      {"id": 2, "name": "NoRenderer"}]})");
    auto& bare = Get<ride::FadeScript>("Bare");
    EXPECT_EQ(log_->Count("fadeObj has no renderer"), 1u);
    bare.Call("FadeOut");
    // Twelve frames cover 1.5 s. The object must still be hidden at the end although there is no
    // material to write to.
    rt().RunFrames(12);
    EXPECT_FALSE(Find("NoRenderer").ActiveSelf());
}

TEST_F(FadeTest, SphereStartsHiddenAndTheTintRisesToExactlyHalf) {
    EXPECT_FALSE(Find("Sphere").ActiveSelf());
    rt().GetTime().fixedRawStep = 1.0f / 60.0f;
    // At 1/60 s each step adds 0.2, a rate of 12 per second. The third step would give 0.6, so it
    // is cut to 0.5 and needUpdate drops.
    sphere->Call("OnSphere");
    EXPECT_TRUE(Find("Sphere").ActiveSelf());
    EXPECT_FLOAT_EQ(Tint(), 0.0f);
    rt().Step();
    EXPECT_FLOAT_EQ(Tint(), 0.2f);
    rt().Step();
    EXPECT_FLOAT_EQ(Tint(), 0.4f);
    rt().Step();
    EXPECT_FLOAT_EQ(Tint(), 0.5f) << "capped, never above";
    EXPECT_FALSE(sphere->needUpdate);
    rt().RunFrames(5);
    EXPECT_FLOAT_EQ(Tint(), 0.5f);

    sphere->OnSphere();  // restarts from 0
    EXPECT_FLOAT_EQ(Tint(), 0.0f);
    EXPECT_TRUE(sphere->needUpdate);
    sphere->Call("OffSphere");
    EXPECT_FALSE(sphere->needUpdate);
    EXPECT_FALSE(Find("Sphere").ActiveSelf());
}

TEST_F(FadeTest, TintCapHoldsForLargeSteps) {
    // At that same rate these steps would add 1.5 and 12, both far past the cap in one frame.
    // OnSphere restarts the tint from 0 for each case.
    for (float step : {0.125f, 1.0f}) {
        sphere->OnSphere();
        rt().GetTime().fixedRawStep = step;
        rt().Step();
        EXPECT_FLOAT_EQ(Tint(), 0.5f) << step;
    }
}

}  // namespace
