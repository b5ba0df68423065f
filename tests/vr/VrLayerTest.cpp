/*
 * Checks the VR layer mostly by building a rig, running frames and reading what the components
 * left behind. Lens distance and DPI flow from settings and screen into the ZelkorController
 * state, and from there into each eye's viewport. The stored distance is read once per run, so
 * tests save it before the first frame and change the state directly after that. The rest covers
 * the shared lens material, the sensor bridge, Android metrics and the logo scene's timer.
 */
#include <gtest/gtest.h>

#include "VrFixture.h"
#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/SettingsStore.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTarget.h"
#include "vr/ChangeCameraEye.h"
#include "vr/DisplayMetricsAndroid.h"
#include "vr/VRCalibration.h"
#include "vr/VRSensor.h"
#include "vr/ZelkorController.h"

namespace {

using vr::ZelkorController;

class VrLayerTest : public VrFixture {};

// With lenses 60 mm apart on a 110 mm wide screen each eye gets 110 - 60 = 50 mm, or 0.4545 of the
// width. The left eye covers 0 to 50 mm and the right 60 to 110 mm, so their centres at 25 and 85
// mm are 60 mm apart. In height 1 of the 62 mm stays free at each end, which gives 0.0161 and
// 0.9839.
TEST_F(VrLayerTest, LensLayoutOfSixtyMillimetresOnASmallPhone) {
    // 110 x 62 mm at 254 dpi.
    rt().GetScreen().width = 1100;
    rt().GetScreen().height = 620;
    rt().GetScreen().dpi = 254;
    rt().Settings().SetFloat(ZelkorController::kLensDistanceKey, 60);
    auto rig = MakeRig();
    rt().RunFrames(2);
    const glm::vec4 l = rig.left->viewportRect, r = rig.right->viewportRect;
    EXPECT_NEAR(l.x, 0.0f, 1e-3f);
    EXPECT_NEAR(l.x + l.z, 0.4545f, 1e-3f);
    EXPECT_NEAR(r.x, 0.5455f, 1e-3f);
    EXPECT_NEAR(r.x + r.z, 1.0f, 1e-3f);
    EXPECT_NEAR(l.y, 0.0161f, 1e-3f);
    EXPECT_NEAR(l.y + l.w, 0.9839f, 1e-3f);
    EXPECT_EQ(r.y, l.y);
}

TEST_F(VrLayerTest, HalfScreensWithoutALensDistanceAndReLayoutOnAWidthChange) {
    rt().Settings().SetFloat(ZelkorController::kLensDistanceKey, 0.5f);
    auto rig = MakeRig();
    rt().RunFrames(2);
    EXPECT_EQ(rig.left->viewportRect, glm::vec4(0, 0, 0.5f, 1));
    EXPECT_EQ(rig.right->viewportRect, glm::vec4(0.5f, 0, 0.5f, 1));

    // Written to the state because the saved setting is not read again in this run; the next frame
    // must pick it up and narrow the eyes.
    ZelkorController::State().distanceBetweenLens = 55;
    rt().Step();
    EXPECT_LT(rig.left->viewportRect.z, 0.5f);
    const float before = rig.left->viewportRect.z;
    // The viewport is a fraction of the width, so the same lens distance on another width needs a
    // new layout.
    rt().GetScreen().width = 2000;
    rt().Step();
    EXPECT_NE(rig.left->viewportRect.z, before);
    EXPECT_EQ(rig.left->Owner().GetComponent<vr::ChangeCameraEye>()->lastScreenWidth, 2000.0f);
}

TEST_F(VrLayerTest, ALayoutThatLeavesAnEyeNoWidthFallsBackToHalfScreens) {
    struct Case {
        int width, height;
        float dpi;
    };
    // No DPI at all; a 41 x 23 mm window narrower than the 55 mm lenses (eyes of negative
    // width); lenses exactly a screen apart (eyes of zero width).
    for (const Case c : {Case{640, 360, 0}, Case{640, 360, 400}, Case{550, 300, 254}}) {
        // A new runtime per case lets the controller take its distance and DPI afresh from that
        // case's setting and screen.
        Restart();
        rt().GetScreen().width = c.width;
        rt().GetScreen().height = c.height;
        rt().GetScreen().dpi = c.dpi;
        rt().Settings().SetFloat(ZelkorController::kLensDistanceKey, 55);
        auto rig = MakeRig();
        rt().RunFrames(2);
        SCOPED_TRACE(std::to_string(c.width) + " px at " + std::to_string(c.dpi) + " dpi");
        EXPECT_EQ(rig.left->viewportRect, glm::vec4(0, 0, 0.5f, 1));
        EXPECT_EQ(rig.right->viewportRect, glm::vec4(0.5f, 0, 0.5f, 1));
        // One line per eye, and not again every frame.
        const size_t lines = log_->Count("takes its half of the screen");
        EXPECT_EQ(lines, 2u);
        rt().RunFrames(3);
        EXPECT_EQ(log_->Count("takes its half of the screen"), lines);
    }
}

TEST_F(VrLayerTest, SharedLensMaterialIsRecreatedOnceForEqualStrengths) {
    auto rig = MakeRig();
    // The first eye makes the material when it first runs; on the first rendered frame the
    // second eye finds its recorded strengths unset and makes it once more. Then never again.
    rt().RunFrames(4);
    EXPECT_EQ(vr::NewLensCorrection::MaterialsCreated(), 2);
    auto material = vr::NewLensCorrection::SharedMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetFloat("_k"), 0.55f);
    EXPECT_EQ(material->GetFloat("_kcube"), 0.55f);

    // An eye given its own strength takes the material over once.
    rig.right->Owner().GetComponent<vr::NewLensCorrection>()->strengthX = 0.3f;
    rt().RunFrames(4);
    EXPECT_EQ(vr::NewLensCorrection::MaterialsCreated(), 3);
    EXPECT_EQ(vr::NewLensCorrection::SharedMaterial()->GetFloat("_k"), 0.3f);
}

TEST_F(VrLayerTest, ControllerInitRunsOncePerRunWithOneBridge) {
    rt().Settings().SetFloat(ZelkorController::kLensDistanceKey, 56);
    rt().GetScreen().dpi = 300;
    auto first = MakeRig();
    rt().RunFrames(2);  // the rig's first run makes the bridge, whose own first run follows
    auto& c = ZelkorController::State();
    EXPECT_EQ(c.distanceBetweenLens, 56.0f);
    EXPECT_EQ(c.dpi, 300.0f);
    EXPECT_EQ(vr::DisplayMetricsAndroid::XDPI(), 0.0f);
    auto* bridge = c.vrs.Get();
    ASSERT_TRUE(bridge);
    EXPECT_TRUE(bridge->_ao);
    EXPECT_TRUE(bridge->Owner().SurvivesLoads());

    // A new saved distance followed by another Init must leave 56 in place: the repeated call
    // takes nothing over from the settings.
    rt().Settings().SetFloat(ZelkorController::kLensDistanceKey, 60);
    ZelkorController::Init();
    EXPECT_EQ(c.distanceBetweenLens, 56.0f);
    // The step lets the destruction finish before the second rig comes up. The bridge outlives its
    // rig, and the new rig must use it instead of making another.
    rt().Destroy(*first.root);
    rt().Step();
    MakeRig();
    rt().Step();
    EXPECT_EQ(c.vrs.Get(), bridge);
    EXPECT_EQ(rt().Get<platform::HeadTracking>().ConstructedCount(), 1);
    EXPECT_EQ(rt().FindObjectsOfType<vr::VRSensor>().size(), 1u);
}

TEST_F(VrLayerTest, AndroidReadsDpiFromTheDisplayMetrics) {
    // The platform has to be set before CalculateDPI picks its source. Density is relative to 160
    // dpi, so 420 gives 2.625.
    rt().App().SetPlatform(engine::Platform::Android);
    rt().GetScreen().dpi = 420;
    ZelkorController::CalculateDPI();
    EXPECT_EQ(ZelkorController::State().dpi, 420.0f);
    EXPECT_EQ(vr::DisplayMetricsAndroid::WidthPixels(), rt().GetScreen().width);
    EXPECT_FLOAT_EQ(vr::DisplayMetricsAndroid::Density(), 420.0f / 160.0f);
}

TEST_F(VrLayerTest, MissingSensorResourceLeavesTheBridgeEmpty) {
    // SetUp has already written this resource, and it has to go before the rig's first frames ask
    // for it.
    std::filesystem::remove(std::filesystem::path(AssetsDir()) /
                            "resources/ZelkorResources/VRSensor.json");
    MakeRig();
    rt().RunFrames(3);
    EXPECT_FALSE(ZelkorController::State().vrs);
    EXPECT_TRUE(log_->Contains("has no VRSensor"));
}

TEST_F(VrLayerTest, LogoSceneHidesTheLogoThenLoadsTheNextScene) {
    WriteAsset("scenes/logo.json", R"({"objects": [
        {"id": 1, "name": "Logo"},
        {"id": 2, "name": "Timer", "components": [{"type": "VRCalibration",
                                                   "fields": {"LevelToLoad": "next"}}]}]})");
    WriteAsset("scenes/next.json", R"({"objects": [{"id": 1, "name": "Next"}]})");
    rt().Scenes().SetBuildList({{"logo", "scenes/logo.json"}, {"next", "scenes/next.json"}});
    ASSERT_TRUE(rt().Scenes().LoadSceneNow(0));
    // A quarter second is exact in binary, so the sums hit the limits without rounding. Eight
    // frames reach 2.0 s and the ninth 2.25 s; 28 frames reach 7.0 s and the 29th 7.25 s.
    rt().GetTime().fixedRawStep = 0.25f;
    // The timer starts at the first frame (0.25 s): logo off at 2.25 s, next scene at 7.25 s.
    rt().RunFrames(8);
    EXPECT_TRUE(rt().FindObject("Logo"));
    rt().RunFrames(1);
    EXPECT_FALSE(rt().FindObject("Logo"));
    rt().RunFrames(19);
    EXPECT_EQ(rt().Scenes().ActiveSceneName(), "logo");
    rt().RunFrames(1);
    EXPECT_EQ(rt().Scenes().ActiveSceneName(), "next");
}

}  // namespace
