/*
 * Steps the runtime without a GPU and reads the recorded frame statistics to check which cameras
 * ran, what they drew and in which order. The tests build a small scene, call Step, and only then
 * look at LastFrame, since the record comes from rendering. Small counting components and draw
 * sources show that callbacks still run when no picture is produced.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "render_scene_fixture.h"

namespace engine {
namespace {

// These run on the null backend: nothing is drawn, but the frame's choices are recorded.
bool Drew(const CameraFrameStats& stats, const Renderer& r) {
    // Compares addresses, so it finds this very renderer and not one that merely looks alike.
    return std::find(stats.drawn.begin(), stats.drawn.end(), &r) != stats.drawn.end();
}

// One culling situation for a box on layer 3. A layerDistance of 0 sets no limit for the layer,
// which leaves the camera's far clip as the bound.
struct CullCase {
    const char* name;
    uint32_t mask;
    float layerDistance;  // for layer 3
    bool spherical;
    Vec3 position;
    bool drawn;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes.
void PrintTo(const CullCase& c, std::ostream* os) { *os << c.name; }

class RenderCulling : public RenderScene, public ::testing::WithParamInterface<CullCase> {};

TEST_P(RenderCulling, MaskAndLayerDistances) {
    const CullCase& c = GetParam();
    Camera& cam = AddCamera("Cam", kFull, CameraClear::kSolidColor, kBlue);
    // Layer n is bit n: 1u << 3 admits only the box's layer, and its complement admits every other
    // one.
    cam.cullingMask = LayerMask{c.mask};
    cam.layerCullDistances[3] = c.layerDistance;
    // Chooses between depth along the view and straight distance. For the box at (1, 0, 3), a
    // limit of 3.1 keeps depth 3 but rejects distance 3.16, so this flag alone changes the result.
    cam.layerCullSpherical = c.spherical;
    MeshRenderer& box = AddBox("Box", c.position, {0.1f, 0.1f, 0.1f}, Unlit(kRed), 3);
    rt().Step();
    ASSERT_EQ(Render().LastFrame().cameras.size(), 1u);
    EXPECT_EQ(Drew(Render().LastFrame().cameras[0], box), c.drawn);
}

// (1, 0, 3) is 3 ahead along the view and 3.16 away.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderCulling,
    ::testing::Values(CullCase{"InMask", 1u << 3, 0, false, {1, 0, 3}, true},
                      CullCase{"OutOfMask", ~(1u << 3), 0, false, {1, 0, 3}, false},
                      CullCase{"NothingInMask", 0u, 0, false, {0, 0, 3}, false},
                      CullCase{"DepthWithinDistance", ~0u, 3.1f, false, {1, 0, 3}, true},
                      CullCase{"SphericalBeyondDistance", ~0u, 3.1f, true, {1, 0, 3}, false},
                      CullCase{"SphericalWithinDistance", ~0u, 3.2f, true, {1, 0, 3}, true},
                      CullCase{"DepthBeyondDistance", ~0u, 2.9f, false, {1, 0, 3}, false},
                      CullCase{"ZeroMeansFarClip", ~0u, 0, true, {0, 0, 900}, true},
                      CullCase{"BeyondFarClip", ~0u, 0, false, {0, 0, 1100}, false},
                      CullCase{"BehindTheCamera", ~0u, 0, false, {0, 0, -3}, false},
                      CullCase{"OutsideTheSide", ~0u, 0, false, {10, 0, 3}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The cameras are added with depths 5, -1 and 0, so creation order cannot pass for depth order.
// The disabled one must be absent from the record, not present with nothing drawn.
TEST_F(RenderScene, NullBackendOrdersCamerasByDepthAndSkipsDisabledOnes) {
    Camera& late = AddCamera("Late", kFull, CameraClear::kSolidColor, kBlue, 5.0f);
    Camera& early = AddCamera("Early", kFull, CameraClear::kDepthOnly, kBlue, -1.0f);
    Camera& off = AddCamera("Off", kFull, CameraClear::kDepthOnly, kBlue, 0.0f);
    off.SetEnabled(false);
    MeshRenderer& box = AddBox("Box", {0, 0, 5}, {1, 1, 1}, Unlit(kRed));
    rt().Step();
    const auto& cams = Render().LastFrame().cameras;
    ASSERT_EQ(cams.size(), 2u);
    EXPECT_EQ(cams[0].camera, &early);
    EXPECT_EQ(cams[1].camera, &late);
    EXPECT_TRUE(Drew(cams[0], box));
    EXPECT_FALSE(Render().HasGpu());
    EXPECT_TRUE(Render().ReadFrame().Empty());
    EXPECT_FALSE(Render().CaptureFrame((root_ / "x.png").string()));

    box.SetEnabled(false);
    rt().Step();
    EXPECT_FALSE(Drew(Render().LastFrame().cameras[0], box));
}

// Opaque boxes at 5 and 12 come first, nearest first, which lets the depth test reject hidden
// pixels. The blended ones follow at 9 and then 2, because each has to blend over what lies behind
// it. The boxes are added in a different order, so no sorting would fail.
TEST_F(RenderScene, OpaqueRenderersDrawNearestFirstThenBlendedOnesFarthestFirst) {
    AddCamera("Cam", kFull, CameraClear::kSolidColor, kBlue);
    auto glass = std::make_shared<Material>("Transparent");
    MeshRenderer& nearGlass = AddBox("NearGlass", {0, 0, 2}, {1, 1, 1}, glass);
    MeshRenderer& farGlass = AddBox("FarGlass", {0, 0, 9}, {1, 1, 1}, glass);
    MeshRenderer& farWall = AddBox("FarWall", {0, 0, 12}, {1, 1, 1}, Unlit(kRed));
    MeshRenderer& wall = AddBox("Wall", {0, 0, 5}, {1, 1, 1}, Unlit(kRed));
    rt().Step();
    const auto& drawn = Render().LastFrame().cameras[0].drawn;
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0], &wall);
    EXPECT_EQ(drawn[1], &farWall);
    EXPECT_EQ(drawn[2], &farGlass);
    EXPECT_EQ(drawn[3], &nearGlass);
}

// Counts post-render calls; writes nothing.
class CountingStep : public Component {
  public:
    bool OnRenderImage(RenderTarget& source, RenderTarget&) override {
        ++calls;
        sawPicture = source.Valid();
        return false;
    }
    int calls = 0;
    // Starts as true, so a false in the test can only come from a call.
    bool sawPicture = true;
};

TEST_F(RenderScene, PostRenderStepLogicRunsWithoutAGpu) {
    Camera& eye = AddCamera("Eye", {0, 0, 0.5f, 1}, CameraClear::kSolidColor, kBlue);
    // The step sits on the camera's own object, and it runs once per frame while enabled.
    auto& step = eye.Owner().AddComponent<CountingStep>();
    rt().RunFrames(3);
    EXPECT_EQ(step.calls, 3);
    EXPECT_FALSE(step.sawPicture);
    step.SetEnabled(false);
    rt().Step();
    EXPECT_EQ(step.calls, 3);
}

// Draws one streamed quad wherever it is asked to.
class CountingSource : public DrawSource {
  public:
    void Draw(const CameraView& view) override {
        // The overlay pass belongs to no camera and is recorded as null, so one list shows both
        // the kind and the order of the calls.
        views.push_back(view.Overlay() ? nullptr : view.camera);
        QuadVertex q[4];
        view.DrawQuads(q, material);
    }
    Material material{"UI"};
    std::vector<const Camera*> views;
};

TEST_F(RenderScene, DrawSourcesRunPerCameraThenOnceAsOverlayWithoutAGpu) {
    Camera& left = AddCamera("Left", {0, 0, 0.5f, 1}, CameraClear::kSolidColor, kBlue, 0);
    Camera& right = AddCamera("Right", {0.5f, 0, 0.5f, 1}, CameraClear::kSolidColor, kBlue, 1);
    CountingSource world, screen;
    Render().AddDrawSource(&world);
    Render().AddDrawSource(&screen, DrawStage::kOverlay);
    rt().Step();
    EXPECT_EQ(world.views, (std::vector<const Camera*>{&left, &right}));
    EXPECT_EQ(screen.views, (std::vector<const Camera*>{nullptr}));
    const FrameStats& f = Render().LastFrame();
    EXPECT_EQ(f.cameras[0].sourceDraws, 1);
    EXPECT_EQ(f.overlayDraws, 1);
    // Two cameras draw the world source once each and the overlay adds one: 2 + 1 = 3.
    EXPECT_EQ(f.drawCalls, 3);
    // The renderer was given the addresses of local objects, so both are removed before they go
    // out of scope.
    Render().RemoveDrawSource(&world);
    Render().RemoveDrawSource(&screen);
}

// Walks through the choice: null without cameras, the sole camera whatever its name, then the one
// called MainCamera although it was added later. Deactivating its object makes the choice fall
// back to the other.
TEST_F(RenderScene, MainCameraPrefersTheNamedOne) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& other = AddCamera("Other", kFull, CameraClear::kSky, kBlue);
    EXPECT_EQ(Camera::Main(), &other);
    Camera& main = AddCamera("MainCamera", kFull, CameraClear::kSky, kBlue);
    EXPECT_EQ(Camera::Main(), &main);
    main.Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), &other);
}

TEST_F(RenderScene, PixelRectClampsToTheScreen) {
    rt().GetScreen().width = 200;
    rt().GetScreen().height = 100;
    Camera& cam = AddCamera("Cam", {0.75f, -0.5f, 0.5f, 1.0f}, CameraClear::kSky, kBlue);
    // In x the rectangle runs from 0.75 * 200 = 150 to 250 and is cut at 200, leaving 50. In y it
    // runs from -50 to 50 and is cut at 0, also leaving 50.
    EXPECT_EQ(cam.PixelRect(), glm::ivec4(150, 0, 50, 50));
    cam.viewportRect = {0.2f, 0.2f, 0.0f, 0.5f};
    EXPECT_EQ(cam.PixelRect().z, 0);
    rt().Step();  // an empty viewport draws nothing and does not fail
    EXPECT_TRUE(Render().LastFrame().cameras[0].drawn.empty());
}

}  // namespace
}  // namespace engine
