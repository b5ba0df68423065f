#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "render_scene_fixture.h"

namespace engine {
namespace {

using testing::ColourNear;

constexpr glm::u8vec4 kRedPx{255, 0, 0, 255};
constexpr glm::u8vec4 kGreenPx{0, 255, 0, 255};
constexpr glm::u8vec4 kBluePx{0, 0, 255, 255};

// Image rows count from the top; these read a point given from the bottom-left.
glm::u8vec4 PixelUp(const Image& image, int x, int yFromBottom) {
    return image.At(x, image.Height() - 1 - yFromBottom);
}

TEST_F(RenderScene, TwoHalfWidthEyesLandInTheirHalves) {
    UseGl(64, 32);
    AddCamera("LeftEye", {0, 0, 0.5f, 1}, CameraClear::kSolidColor, kRed);
    AddCamera("RightEye", {0.5f, 0, 0.5f, 1}, CameraClear::kSolidColor, kBlue);
    Image frame = Frame();
    ASSERT_EQ(frame.Width(), 64);
    for (int y : {0, 16, 31}) {
        for (int x : {0, 15, 31}) EXPECT_TRUE(ColourNear(frame.At(x, y), kRedPx)) << x << "," << y;
        for (int x : {32, 48, 63})
            EXPECT_TRUE(ColourNear(frame.At(x, y), kBluePx)) << x << "," << y;
    }
    ASSERT_EQ(Render().LastFrame().cameras.size(), 2u);
    EXPECT_EQ(Render().LastFrame().cameras[1].pixelRect, glm::ivec4(32, 0, 32, 32));
}

TEST_F(RenderScene, ScreenSizeChangeResizesTheHeadlessScreen) {
    UseGl(64, 32);
    AddCamera("LeftEye", {0, 0, 0.5f, 1}, CameraClear::kSolidColor, kRed);
    AddCamera("RightEye", {0.5f, 0, 0.5f, 1}, CameraClear::kSolidColor, kBlue);
    rt().GetScreen().width = 32;  // turned to portrait
    rt().GetScreen().height = 48;
    Image frame = Frame();
    ASSERT_EQ(frame.Width(), 32);
    ASSERT_EQ(frame.Height(), 48);
    EXPECT_TRUE(ColourNear(frame.At(15, 40), kRedPx));
    EXPECT_TRUE(ColourNear(frame.At(16, 40), kBluePx));
}

TEST_F(RenderScene, ObjectsSeenByBothEyesAppearInEachHalf) {
    UseGl(64, 32);
    AddCamera("LeftEye", {0, 0, 0.5f, 1}, CameraClear::kSolidColor, kBlue);
    AddCamera("RightEye", {0.5f, 0, 0.5f, 1}, CameraClear::kSolidColor, kBlue);
    AddBox("Box", {0, 0, 5}, {1, 1, 1}, Unlit(kGreen));
    Image frame = Frame();
    EXPECT_TRUE(ColourNear(frame.At(16, 16), kGreenPx));
    EXPECT_TRUE(ColourNear(frame.At(48, 16), kGreenPx));
    EXPECT_TRUE(ColourNear(frame.At(2, 2), kBluePx));
    EXPECT_TRUE(ColourNear(frame.At(34, 2), kBluePx));
}

// Copies the camera's picture through a material, as a lens-correction step does.
class DistortStep : public Component {
  public:
    bool OnRenderImage(RenderTarget& source, RenderTarget& destination) override {
        ++calls;
        if (!material) return false;
        return GetRuntime().Get<RenderSystem>().Blit(source, destination, material.get()).IsOk();
    }
    std::shared_ptr<Material> material;
    int calls = 0;
};

// Middle column of the white pixels in a row counted from the bottom; -1 when none.
int LineColumn(const Image& image, int yFromBottom) {
    int sum = 0, count = 0;
    for (int x = 0; x < image.Width(); ++x)
        if (PixelUp(image, x, yFromBottom).g > 200) sum += x, ++count;
    return count == 0 ? -1 : (sum + count / 2) / count;
}

TEST_F(RenderScene, LensDistortionStepBendsAStraightLine) {
    constexpr int kSide = 128;
    UseGl(kSide, kSide);
    Camera& eye = AddCamera("Eye", kFull, CameraClear::kSolidColor, {0.4f, 0.4f, 0.4f, 1});
    // A tall thin white bar right of the centre, seen as a vertical line.
    AddBox("Line", {1.4f, 0, 5}, {0.08f, 20, 0.1f}, Unlit({1, 1, 1, 1}));
    auto& step = eye.Owner().AddComponent<DistortStep>();

    Image straight = Frame();
    int middle = LineColumn(straight, kSide / 2);
    ASSERT_GT(middle, kSide / 2);
    EXPECT_NEAR(LineColumn(straight, kSide / 8), middle, 1);
    EXPECT_EQ(step.calls, 1);  // no material: the picture is copied unchanged

    step.material = std::make_shared<Material>("LensDistortion");
    step.material->SetFloat("_k", 0.55f);
    step.material->SetFloat("_kcube", 0.55f);
    Image bent = Frame();
    int bentMiddle = LineColumn(bent, kSide / 2);
    int bentHigh = LineColumn(bent, kSide - 1 - kSide / 8);
    int bentLow = LineColumn(bent, kSide / 8);
    ASSERT_GE(bentMiddle, 0);
    ASSERT_GE(bentHigh, 0);
    EXPECT_LT(bentMiddle, middle);
    EXPECT_LE(bentHigh, bentMiddle - 2);
    EXPECT_NEAR(bentHigh, bentLow, 1);
    EXPECT_TRUE(Render().LastFrame().cameras[0].postProcessed);
}

// A step that passes the picture on as drawn this frame, as a lens step with distortion off.
class PassThroughStep : public Component {
  public:
    bool OnRenderImage(RenderTarget& source, RenderTarget&) override {
        ++calls;
        sawPicture = source.Valid();
        return false;
    }
    bool WantsRenderImage() const override { return false; }
    int calls = 0;
    bool sawPicture = true;
};

TEST_F(RenderScene, ImageStepsWriteStraightIntoTheViewportOrAreSkippedWhenNotWanted) {
    UseGl(64, 32);
    auto lens = std::make_shared<Material>("LensDistortion");
    lens->SetFloat("_k", 0.55f);
    lens->SetFloat("_kcube", 0.55f);
    Camera& left = AddCamera("Left", {0, 0, 0.5f, 1}, CameraClear::kSolidColor, kGreen);
    Camera& right = AddCamera("Right", {0.5f, 0, 0.5f, 1}, CameraClear::kSolidColor, kBlue, 1);
    auto& distort = left.Owner().AddComponent<DistortStep>();
    distort.material = lens;
    // After the lens, a component that does not want the picture (as an eye's layout): the
    // lens still writes the screen.
    auto& after = left.Owner().AddComponent<PassThroughStep>();
    auto& plain = right.Owner().AddComponent<PassThroughStep>();
    Image frame = Frame();
    // One pass for the distorted eye, none for the other: no second image and no copy.
    EXPECT_EQ(Render().LastFrame().imagePasses, 1);
    EXPECT_EQ(plain.calls, 1);
    EXPECT_FALSE(plain.sawPicture);
    EXPECT_EQ(after.calls, 1);
    EXPECT_FALSE(after.sawPicture);
    EXPECT_TRUE(Render().LastFrame().cameras[1].postProcessed);
    EXPECT_TRUE(ColourNear(frame.At(16, 16), kGreenPx));      // the eye's centre is unmoved
    EXPECT_TRUE(ColourNear(frame.At(0, 0), {0, 0, 0, 255}));  // bent in: black corner
    EXPECT_TRUE(ColourNear(frame.At(32, 0), kBluePx));        // drawn straight, as it was
    EXPECT_TRUE(ColourNear(frame.At(63, 31), kBluePx));
}

// Notes when each camera draws and when each camera's step runs.
struct OrderLog {
    std::vector<std::string> lines;
};
class LoggedStep : public Component {
  public:
    bool OnRenderImage(RenderTarget& source, RenderTarget& destination) override {
        log->lines.push_back("step " + Owner().Name());
        return GetRuntime().Get<RenderSystem>().Blit(source, destination).IsOk();
    }
    OrderLog* log = nullptr;
};
class LoggedSource : public DrawSource {
  public:
    void Draw(const CameraView& view) override {
        if (view.camera) log->lines.push_back("draw " + view.camera->Owner().Name());
    }
    OrderLog* log = nullptr;
};

TEST_F(RenderScene, AnEyesStepWaitsForTheNextEyeToDrawButNotForACameraOnTheScreen) {
    UseGl(64, 32);
    OrderLog log;
    LoggedSource source;
    source.log = &log;
    Render().AddDrawSource(&source);
    Camera& left = AddCamera("Left", {0, 0, 0.5f, 1}, CameraClear::kSolidColor, kGreen, 0.0f);
    Camera& right = AddCamera("Right", {0.5f, 0, 0.5f, 1}, CameraClear::kSolidColor, kBlue, 1.0f);
    left.Owner().AddComponent<LoggedStep>().log = &log;
    right.Owner().AddComponent<LoggedStep>().log = &log;
    Image frame = Frame();
    // The left eye's picture is finished while the right one is drawn.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"draw Left", "draw Right", "step Left", "step Right"}));
    EXPECT_TRUE(ColourNear(frame.At(16, 16), kGreenPx));
    EXPECT_TRUE(ColourNear(frame.At(48, 16), kBluePx));

    // A camera that draws on the screen, over the left half: what was held back goes first,
    // and the camera's picture lies on top.
    AddCamera("Top", {0, 0, 0.5f, 1}, CameraClear::kSolidColor, kRed, 2.0f);
    log.lines.clear();
    frame = Frame();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"draw Left", "draw Right", "step Left",
                                                   "step Right", "draw Top"}));
    EXPECT_TRUE(ColourNear(frame.At(16, 16), kRedPx));
    EXPECT_TRUE(ColourNear(frame.At(48, 16), kBluePx));
    Render().RemoveDrawSource(&source);
}

TEST_F(RenderScene, OverlayCameraWithALensStepBendsOnlyWhatItDraws) {
    constexpr int kSide = 128;
    UseGl(kSide, kSide);
    auto lens = std::make_shared<Material>("LensDistortion");
    lens->SetFloat("_k", 0.55f);
    lens->SetFloat("_kcube", 0.55f);
    Camera& eye = AddCamera("Eye", kFull, CameraClear::kSolidColor, {0.4f, 0.4f, 0.4f, 1});
    eye.cullingMask = LayerMask::Of(0);
    eye.Owner().AddComponent<DistortStep>().material = lens;
    AddBox("Line", {1.4f, 0, 5}, {0.08f, 20, 0.1f}, Unlit({1, 1, 1, 1}), 0);
    Image once = Frame();
    const int high = LineColumn(once, kSide - 1 - kSide / 8);
    ASSERT_GE(high, 0);

    // A UI camera over the eye with its own lens step and a red square of its own.
    Camera& ui = AddCamera("UI", kFull, CameraClear::kDepthOnly, kRed, 1.0f);
    ui.cullingMask = LayerMask::Of(8);
    ui.Owner().AddComponent<DistortStep>().material = lens;
    AddBox("Square", {0, 0, 5}, {0.5f, 0.5f, 0.1f}, Unlit(kRed), 8);
    Image both = Frame();
    // The eye's picture under it is not bent a second time.
    EXPECT_EQ(LineColumn(both, kSide - 1 - kSide / 8), high);
    EXPECT_EQ(LineColumn(both, kSide / 2), LineColumn(once, kSide / 2));
    EXPECT_TRUE(ColourNear(both.At(kSide / 2, kSide / 2), kRedPx));
    EXPECT_TRUE(ColourNear(both.At(0, 0), {0, 0, 0, 255}));
    EXPECT_EQ(Render().LastFrame().imagePasses, 2);
}

TEST_F(RenderScene, DepthOnlyCameraDrawsOverAnotherWithoutClearingIt) {
    UseGl(64, 64);
    Camera& first = AddCamera("World", kFull, CameraClear::kSolidColor, kGreen, 0.0f);
    first.cullingMask = LayerMask::Of(0);
    Camera& second = AddCamera("Overlay", kFull, CameraClear::kDepthOnly, kRed, 1.0f);
    second.cullingMask = LayerMask::Of(8);
    // The red box is nearer, but the blue one belongs to the later camera, which clears
    // depth only: blue wins where they overlap and the green background stays.
    AddBox("Near", {-0.5f, 0, 4}, {1.5f, 1.5f, 1.5f}, Unlit(kRed), 0);
    AddBox("Far", {0.5f, 0, 8}, {3, 3, 3}, Unlit(kBlue), 8);
    Image frame = Frame();
    EXPECT_TRUE(ColourNear(frame.At(2, 2), kGreenPx));
    EXPECT_TRUE(ColourNear(frame.At(32, 32), kBluePx));  // overlap
    EXPECT_TRUE(ColourNear(frame.At(22, 32), kRedPx));   // red only
    EXPECT_TRUE(ColourNear(frame.At(44, 32), kBluePx));  // blue only

    // Drawn first instead, the depth-only camera's picture is cleared away by the other.
    second.depth = -1.0f;
    frame = Frame();
    EXPECT_TRUE(ColourNear(frame.At(32, 32), kRedPx));
    EXPECT_TRUE(ColourNear(frame.At(44, 32), kGreenPx));
}

TEST_F(RenderScene, DepthOnlyCameraWithAPostStepKeepsWhatIsUnderIt) {
    UseGl(64, 32);
    AddCamera("LeftWorld", {0, 0, 0.5f, 1}, CameraClear::kSolidColor, kGreen, 0.0f);
    AddCamera("RightWorld", {0.5f, 0, 0.5f, 1}, CameraClear::kSolidColor, kBlue, 1.0f);
    // Drawn last, over the left half, after a camera that drew elsewhere.
    Camera& eye = AddCamera("Eye", {0, 0, 0.5f, 1}, CameraClear::kDepthOnly, kRed, 2.0f);
    eye.cullingMask = LayerMask::None();
    eye.Owner().AddComponent<DistortStep>();  // copies unchanged
    Image frame = Frame();
    EXPECT_TRUE(ColourNear(frame.At(16, 16), kGreenPx));
    EXPECT_TRUE(ColourNear(frame.At(48, 16), kBluePx));
    EXPECT_TRUE(Render().LastFrame().cameras[2].postProcessed);
}

// Pixels in columns [x0, x1) part-covered by an edge: neither black nor white.
int MixedPixels(const Image& image, int x0, int x1) {
    int mixed = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (const int g = image.At(x, y).g; g > 24 && g < 231) ++mixed;
    return mixed;
}

TEST_F(RenderScene, MultisampledEyeSmoothsEdgesIntoItsImageAndTheScreenIsLeftAsItWas) {
    UseGl(64, 32);
    // A tilted white box on black, seen by an eye with an image step and by a camera without.
    Camera& eye = AddCamera("Eye", {0, 0, 0.5f, 1}, CameraClear::kSolidColor, {0, 0, 0, 1});
    eye.Owner().AddComponent<DistortStep>();  // copies unchanged
    AddCamera("Plain", {0.5f, 0, 0.5f, 1}, CameraClear::kSolidColor, {0, 0, 0, 1}, 1.0f);
    AddBox("Tilted", {0, 0, 5}, {1.5f, 1.5f, 0.1f}, Unlit({1, 1, 1, 1}))
        .GetTransform()
        .SetRotation(glm::angleAxis(glm::radians(20.0f), Vec3(0, 0, 1)));
    struct Case {
        int samples;
        bool eyeSmooth;
    };
    for (const Case& c : {Case{0, false}, Case{4, true}, Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.samples);
        rt().Get<RenderSettings>().multisamples = c.samples;
        const Image frame = Frame();
        EXPECT_EQ(MixedPixels(frame, 0, 32) > 8, c.eyeSmooth) << MixedPixels(frame, 0, 32);
        // Drawn straight to the screen: not multisampled.
        EXPECT_LE(MixedPixels(frame, 32, 64), 2);
        EXPECT_TRUE(ColourNear(frame.At(16, 16), {255, 255, 255, 255}));
        EXPECT_TRUE(ColourNear(frame.At(1, 1), {0, 0, 0, 255}));
    }
}

// Pixels darker than in `reference` by more than 24 levels of green; -1 when one is brighter
// by as much (a shadow only ever takes light away).
int DarkerPixels(const Image& image, const Image& reference) {
    int darker = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const int d = static_cast<int>(reference.At(x, y).g) - image.At(x, y).g;
            if (d < -24) return -1;
            if (d > 24) ++darker;
        }
    return darker;
}

TEST_F(RenderScene, MainLightShadowDarkensTheFloorUnderACasterAndOnlyWhenOn) {
    UseGl(64, 64);
    const ShadowScene scene = AddShadowScene();
    Camera& cam = scene.camera;
    MeshRenderer& box = scene.box;
    scene.sun.intensity = 0.8f;
    rt().Get<RenderSettings>().ambientSkyColor = {0.2f, 0.2f, 0.2f, 1};
    // The sun's ray through the box's middle meets the floor at z = 2 / tan 60.
    const Vec3 shaded = cam.WorldToScreenPoint({0, 0, 2.0f / std::tan(glm::radians(60.0f))});
    const Vec3 open = cam.WorldToScreenPoint({0, 0, -1.5f});
    const auto at = [](const Image& i, const Vec3& p) {
        return static_cast<int>(PixelUp(i, static_cast<int>(p.x), static_cast<int>(p.y)).g);
    };

    const Image off = Frame();
    EXPECT_EQ(Render().LastFrame().shadowDraws, 0);
    EXPECT_NEAR(at(off, shaded), at(off, open), 2);  // a flat floor, evenly lit

    rt().Get<RenderSettings>().shadows = true;
    const Image on = Frame();
    EXPECT_EQ(Render().LastFrame().shadowDraws, 2);
    EXPECT_LT(at(on, shaded), at(off, shaded) - 80);  // ambient only
    EXPECT_NEAR(at(on, shaded), 51, 6);
    EXPECT_EQ(at(on, open), at(off, open));
    // A patch about the box's size in view; the rest as it was.
    const int darker = DarkerPixels(on, off);
    EXPECT_GT(darker, 40);
    EXPECT_LT(darker, 64 * 64 / 4);

    // A renderer told not to cast, or no setting, gives the unshadowed picture exactly.
    box.castShadows = false;
    const Image noCaster = Frame();
    EXPECT_EQ(noCaster.Pixels(), off.Pixels());
    box.castShadows = true;
    rt().Get<RenderSettings>().shadows = false;
    EXPECT_EQ(Frame().Pixels(), off.Pixels());
}

TEST_F(RenderScene, ShadowMapOfABadSizeIsRefusedWithOneLineAndTheFrameDrawsWithout) {
    UseGl(32, 32);
    AddShadowScene();
    const Image unshadowed = Frame();
    rt().Get<RenderSettings>().shadows = true;
    for (int size : {1000, 128, 8192, 0}) {
        SCOPED_TRACE(size);
        log_->Clear();
        rt().Get<RenderSettings>().shadowMapSize = size;
        EXPECT_EQ(Frame().Pixels(), unshadowed.Pixels());
        (void)Frame();
        EXPECT_EQ(log_->Count("render: a shadow map of " + std::to_string(size) +
                              " texels a side cannot be used (a power of two from 256 to "),
                  1u);
        EXPECT_EQ(Render().LastFrame().shadowDraws, 0);
    }
}

TEST_F(RenderScene, NormalMapTurnsTheLitSurfaceAndAZeroScaleLeavesItAsItWas) {
    UseGl(32, 32);
    AddCamera("Cam", kFull, CameraClear::kSolidColor, {0, 0, 0, 1});
    auto lit = std::make_shared<Material>("Lit");
    AddBox("Box", {0, 0, 5}, {3, 3, 3}, lit);
    rt().Get<RenderSettings>().ambientSkyColor = {0.1f, 0.1f, 0.1f, 1};
    rt().CreateObject("Sun").AddComponent<Light>();  // along +z, head-on onto the box's front
    const Image flat = Frame();
    struct Case {
        glm::u8vec4 normal;  // tangent space, 0..255 for -1..1
        float scale;
        int low, high;  // the lit front's red
    };
    // Straight out: as flat. Tilted 45 degrees along u: lit by cos 45. Any map at scale 0:
    // the picture as it was.
    for (const Case& c :
         {Case{{128, 128, 255, 255}, 1.0f, 250, 255}, Case{{218, 128, 218, 255}, 1.0f, 180, 215},
          Case{{218, 128, 218, 255}, 0.0f, -1, -1}}) {
        SCOPED_TRACE(c.scale);
        auto map = Texture::FromImage(Image(1, 1, c.normal), Texture::Filter::kNearest);
        ASSERT_TRUE(map) << map.Error();
        lit->SetTexture("_BumpMap", std::make_shared<Texture>(map.TakeValue()));
        lit->SetFloat("_BumpScale", c.scale);
        const Image bumped = Frame();
        if (c.low < 0) {
            EXPECT_EQ(bumped.Pixels(), flat.Pixels());
            continue;
        }
        EXPECT_GE(bumped.At(16, 16).r, c.low);
        EXPECT_LE(bumped.At(16, 16).r, c.high);
        // Switched off in the settings: drawn flat.
        rt().Get<RenderSettings>().normalMaps = false;
        EXPECT_EQ(Frame().Pixels(), flat.Pixels());
        rt().Get<RenderSettings>().normalMaps = true;
    }
    EXPECT_GE(flat.At(16, 16).r, 250);
}

TEST_F(RenderScene, MaterialInstanceIsOwnedAndSharedMaterialReachesTheOthers) {
    UseGl(64, 32);
    AddCamera("Cam", kFull, CameraClear::kSolidColor, {0, 0, 0, 1});
    auto shared = Unlit(kRed);
    MeshRenderer& left = AddBox("Left", {-2, 0, 5}, {2, 2, 2}, shared);
    MeshRenderer& right = AddBox("Right", {2, 0, 5}, {2, 2, 2}, shared);
    left.GetMaterial().SetColor(kGreen);
    EXPECT_EQ(&left.GetMaterial(), &left.GetMaterial());  // made once
    EXPECT_EQ(right.GetSharedMaterial(), shared);
    Image frame = Frame();
    EXPECT_TRUE(ColourNear(PixelUp(frame, 16, 16), kGreenPx));
    EXPECT_TRUE(ColourNear(PixelUp(frame, 48, 16), kRedPx));

    shared->SetColor(kBlue);
    frame = Frame();
    EXPECT_TRUE(ColourNear(PixelUp(frame, 16, 16), kGreenPx));
    EXPECT_TRUE(ColourNear(PixelUp(frame, 48, 16), kBluePx));

    left.SetSharedMaterial(Unlit(kRed));  // replaces the instance too
    frame = Frame();
    EXPECT_TRUE(ColourNear(PixelUp(frame, 16, 16), kRedPx));
}

TEST_F(RenderScene, DisabledRendererAndInactiveObjectDrawNothing) {
    UseGl(32, 32);
    AddCamera("Cam", kFull, CameraClear::kSolidColor, kBlue);
    MeshRenderer& box = AddBox("Box", {0, 0, 5}, {2, 2, 2}, Unlit(kRed));
    EXPECT_TRUE(ColourNear(Frame().At(16, 16), kRedPx));
    box.SetEnabled(false);
    EXPECT_TRUE(ColourNear(Frame().At(16, 16), kBluePx));
    box.SetEnabled(true);
    box.Owner().SetActive(false);
    EXPECT_TRUE(ColourNear(Frame().At(16, 16), kBluePx));
    box.Owner().SetActive(true);
    EXPECT_TRUE(ColourNear(Frame().At(16, 16), kRedPx));
}

TEST_F(RenderScene, LitMaterialFollowsLightsAndAmbient) {
    UseGl(32, 32);
    AddCamera("Cam", kFull, CameraClear::kSolidColor, {0, 0, 0, 1});
    auto lit = std::make_shared<Material>("Lit");
    AddBox("Box", {0, 0, 5}, {3, 3, 3}, lit);
    rt().Get<RenderSettings>().ambientSkyColor = {0.2f, 0.2f, 0.2f, 1};
    SceneObject& sun = rt().CreateObject("Sun");
    auto& light = sun.AddComponent<Light>();  // shines along +z, onto the box's front
    light.intensity = 0.5f;
    int withLight = Frame().At(16, 16).r;
    light.intensity = 0.0f;
    int dark = Frame().At(16, 16).r;
    sun.SetActive(false);
    int off = Frame().At(16, 16).r;
    EXPECT_NEAR(dark, 51, 4);  // ambient only
    EXPECT_NEAR(off, 51, 4);
    EXPECT_NEAR(withLight, 178, 6);  // ambient + half a white light

    // A point light lights the box whichever way it faces; a spot turned away does not.
    SceneObject& lamp = rt().CreateObject("Lamp");
    lamp.GetTransform().SetPosition({0, 0, 2});
    lamp.GetTransform().SetEulerAngles({0, 180, 0});  // facing the camera, away from the box
    auto& bulb = lamp.AddComponent<Light>();
    bulb.type = LightType::kSpot;
    bulb.range = 20.0f;
    int spotAway = Frame().At(16, 16).r;
    bulb.type = LightType::kPoint;
    int point = Frame().At(16, 16).r;
    EXPECT_NEAR(spotAway, 51, 4);
    EXPECT_GT(point, spotAway + 40);
}

TEST_F(RenderScene, EachObjectIsLitByTheSpotsThatReachIt) {
    UseGl(64, 32);
    AddCamera("Cam", kFull, CameraClear::kSolidColor, {0, 0, 0, 1});
    rt().Get<RenderSettings>().ambientSkyColor = {0, 0, 0, 1};
    auto lit = std::make_shared<Material>("Lit");
    AddBox("Left", {-2, 0, 6}, {2, 2, 2}, lit);
    AddBox("Right", {2, 0, 6}, {2, 2, 2}, lit);
    const auto spot = [&](Vec3 at, float range, float level) {
        SceneObject& o = rt().CreateObject("Spot");
        o.GetTransform().SetPosition(at);
        auto& l = o.AddComponent<Light>();
        l.type = LightType::kPoint;
        l.range = range;
        l.color = {level, level, level, 1};
    };
    // Four lights near the camera reach only the left box: as many as a draw can take.
    for (int i = 0; i < 4; ++i) spot({-2.0f + 0.1f * static_cast<float>(i), 0, 3}, 4.0f, 0.2f);
    // Farther from the camera than all of them, the one that reaches the right box.
    spot({2, 0, 4.5f}, 3.0f, 0.6f);
    Image frame = Frame();
    EXPECT_GT(PixelUp(frame, 16, 16).r, 25);
    EXPECT_GT(PixelUp(frame, 40, 16).r, 40);
}

TEST_F(RenderScene, CaptureWritesThePictureReadFrameShows) {
    UseGl(16, 8);
    AddCamera("Cam", {0, 0, 0.5f, 1}, CameraClear::kSolidColor, kRed);
    Image frame = Frame();
    std::string path = (root_ / "shot.png").string();
    auto status = Render().CaptureFrame(path);
    ASSERT_TRUE(status) << status.Error();
    auto back = Image::LoadFile(path);
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(back.Value().Pixels(), frame.Pixels());
    EXPECT_TRUE(ColourNear(back.Value().At(12, 4), {0, 0, 0, 255}));  // outside every camera
}

// Draws one quad through the extension point, in every camera or over the screen.
class QuadSource : public DrawSource {
  public:
    explicit QuadSource(glm::vec4 colour) : material("UI") { material.SetColor(colour); }
    void Draw(const CameraView& view) override {
        ++draws;
        if (view.Overlay()) {
            // Pixels, origin top-left: the top-left 8 x 8 square of the screen.
            CameraView screen = view.WithMatrices(Mat4(1.0f), view.PixelProjection(true));
            QuadVertex q[4] = {{{0, 8, 0}}, {{0, 0, 0}}, {{8, 0, 0}}, {{8, 8, 0}}};
            screen.DrawQuads(q, material);
        } else {
            QuadVertex q[4] = {{{-1, -1, 5}}, {{-1, 1, 5}}, {{1, 1, 5}}, {{1, -1, 5}}};
            view.DrawQuads(q, material);
        }
    }
    Material material;
    int draws = 0;
};

TEST_F(RenderScene, DrawSourcesDrawInCamerasAndAsOverlay) {
    UseGl(32, 32);
    AddCamera("Cam", kFull, CameraClear::kSolidColor, kBlue);
    QuadSource inCamera(kGreen), overlay(kRed);
    Render().AddDrawSource(&inCamera);
    Render().AddDrawSource(&overlay, DrawStage::kOverlay);
    Image frame = Frame();
    EXPECT_TRUE(ColourNear(frame.At(16, 16), kGreenPx));
    EXPECT_TRUE(ColourNear(frame.At(2, 2), kRedPx));  // top-left, drawn after the camera
    EXPECT_TRUE(ColourNear(frame.At(2, 29), kBluePx));
    EXPECT_EQ(inCamera.draws, 1);
    EXPECT_EQ(overlay.draws, 1);
    Render().RemoveDrawSource(&inCamera);
    Render().RemoveDrawSource(&overlay);
    EXPECT_TRUE(ColourNear(Frame().At(16, 16), kBluePx));
    EXPECT_EQ(inCamera.draws, 1);
}

TEST_F(RenderScene, ScreenPointRayHitsWhatIsDrawnThere) {
    UseGl(64, 32);
    Camera& cam = AddCamera("Cam", {0.5f, 0, 0.5f, 1}, CameraClear::kSolidColor, kBlue);
    cam.GetTransform().SetEulerAngles({0, 30, 0});
    Vec3 target(3, 1, 6);
    AddBox("Box", target, {0.3f, 0.3f, 0.3f}, Unlit(kRed));
    Vec3 screen = cam.WorldToScreenPoint(target);
    Image frame = Frame();
    EXPECT_TRUE(ColourNear(PixelUp(frame, int(screen.x), int(screen.y)), kRedPx));
    Ray ray = cam.ScreenPointToRay({screen.x, screen.y});
    Vec3 closest = ray.GetPoint(glm::dot(target - ray.origin, ray.direction));
    EXPECT_LT(glm::length(closest - target), 1e-3f);
    EXPECT_NEAR(glm::length(cam.ScreenToWorldPoint(screen) - target), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The window backend on SDL's offscreen video driver, so it runs without a display.
TEST_F(RenderScene, WindowBackendShowsAndReadsBackTheFrame) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    GlContext::WindowOptions options;
    options.width = 64;
    options.height = 32;
    auto status = Render().UseWindow(options);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
    ASSERT_TRUE(status) << status.Error();
    EXPECT_EQ(Render().Backend(), RenderBackend::kWindow);
    EXPECT_EQ(rt().GetScreen().width, 64);
    AddCamera("LeftEye", {0, 0, 0.5f, 1}, CameraClear::kSolidColor, kRed);
    AddCamera("RightEye", {0.5f, 0, 0.5f, 1}, CameraClear::kSolidColor, kBlue);
    Image frame = Frame();  // read after the buffers were swapped
    ASSERT_EQ(frame.Width(), 64);
    EXPECT_TRUE(testing::ColourNear(frame.At(8, 16), {255, 0, 0, 255}));
    EXPECT_TRUE(testing::ColourNear(frame.At(56, 16), {0, 0, 255, 255}));
}

}  // namespace
}  // namespace engine
