/*
 * Checks which canvas objects a screen point hits and in what order, and how rectangles map to
 * screen pixels. Each ray cast test builds an event system, a camera and canvases, then casts
 * through CastAt and inspects the sorted results. The layout tests change the screen size on the
 * runtime, call UpdateLayout themselves since no frame is stepped, and read the corners back. The
 * numbers rest on a 1280 x 720 screen, whose centre is (640, 360), until a test sets another size.
 */
#include <gtest/gtest.h>

#include <functional>

#include "canvas_fixture.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/RectTransformUtility.h"
#include "engine/core/Screen.h"

using namespace engine;

namespace {

class CanvasRaycastTest : public CanvasFixture {
  protected:
    // Each cast uses new event data with only the position set, so nothing carries over between
    // casts. The results keep the order RaycastAll gives them, with the front object at index 0.
    std::vector<RaycastResult> CastAt(EventSystem& es, Vec2 p) {
        PointerEventData d(&es);
        d.position = p;
        std::vector<RaycastResult> out;
        es.RaycastAll(d, out);
        return out;
    }
};

TEST_F(CanvasRaycastTest, WorldPanelIsHitThroughScreenCentreAndTheNearerWins) {
    EventSystem& es = MakeEventSystem();
    Camera& cam = MakeCamera();
    Canvas& farCanvas = WorldCanvas("FarCanvas", cam, {0.0f, 0.0f, 5.0f});
    Canvas& nearCanvas = WorldCanvas("NearCanvas", cam, {0.4f, 0.0f, 3.0f});
    SceneObject& farPanel = Panel(farCanvas, "Far", {0, 0}, {2, 2});
    SceneObject& nearPanel = Panel(nearCanvas, "Near", {0, 0}, {2, 2});

    auto hits = CastAt(es, Centre());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject.Get(), &nearPanel);
    EXPECT_NEAR(hits[0].worldPosition.z, 3.0f, 1e-4f);
    // The hit is the point where the ray meets the panel's plane, not the panel's centre, which
    // lies at x = 0.4.
    EXPECT_NEAR(hits[0].worldPosition.x, 0.0f, 1e-4f);
    EXPECT_EQ(hits[1].gameObject.Get(), &farPanel);
    EXPECT_LT(hits[0].distance, hits[1].distance);

    // Off to the right only the near panel (shifted right) lies under the point.
    Vec3 right = cam.WorldToScreenPoint({1.3f, 0.0f, 3.0f});
    // The near panel spans x -0.6 to 1.4 and so holds 1.3. The far one ends at x = 1, and the ray
    // does not come closer to the axis on its way to z = 5. The conversion to Vec2 drops the
    // depth.
    hits = CastAt(es, Vec2(right));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject.Get(), &nearPanel);

    // Order follows distance, not creation.
    nearCanvas.GetTransform().SetPosition({0.4f, 0.0f, 8.0f});
    hits = CastAt(es, Centre());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject.Get(), &farPanel);
}

TEST_F(CanvasRaycastTest, PanelsThatMustNotBeHit) {
    struct Case {
        const char* name;
        // Changes one thing on a canvas and panel that were hit a moment before.
        std::function<void(Canvas&, SceneObject&)> spoil;
    };
    const Case cases[] = {
        {"behind the camera",
         [](Canvas& c, SceneObject&) {
             c.GetTransform().SetPosition({0, 0, -5});
         }},
        {"turned away",
         [](Canvas& c, SceneObject&) {
             // The panel still lies on the ray but shows its back, which must not count as a hit.
             c.GetTransform().SetEulerAngles({0, 180, 0});
         }},
        {"edge on",
         [](Canvas& c, SceneObject&) {
             // The ray now runs within the panel's plane, so there is no single crossing point.
             c.GetTransform().SetEulerAngles({0, 90, 0});
         }},
        {"no ray cast target",
         [](Canvas&, SceneObject& p) { p.GetComponent<UiImage>()->raycastTarget = false; }},
        {"group lets ray casts through",
         [](Canvas& c, SceneObject&) {
             // The group sits on the canvas's object and must act on the panel below it.
             c.Owner().AddComponent<CanvasGroup>().blocksRaycasts = false;
         }},
        {"inactive", [](Canvas&, SceneObject& p) { p.SetActive(false); }},
        {"ray caster disabled",
         [](Canvas& c, SceneObject&) { c.GetComponent<GraphicRaycaster>()->SetEnabled(false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();  // a fresh run for each case
        EventSystem& es = MakeEventSystem();
        Camera& cam = MakeCamera();
        Canvas& canvas = WorldCanvas("Canvas", cam, {0, 0, 5});
        SceneObject& panel = Panel(canvas, "Panel", {0, 0}, {2, 2});
        // Proves the untouched setup is hit, so the empty result after the change can only come
        // from that change.
        ASSERT_EQ(CastAt(es, Centre()).size(), 1u);
        k.spoil(canvas, panel);
        EXPECT_TRUE(CastAt(es, Centre()).empty());
    }
}

TEST_F(CanvasRaycastTest, OverlayIsInFrontAndLaterSiblingsCoverEarlierOnes) {
    EventSystem& es = MakeEventSystem();
    Camera& cam = MakeCamera();
    // The world canvas is only one unit away, yet both overlay panels must still come before it.
    Canvas& world = WorldCanvas("World", cam, {0, 0, 1});
    Panel(world, "WorldPanel", {0, 0}, {2, 2});
    Canvas& overlay = OverlayCanvas();
    SceneObject& under = Panel(overlay, "Under", {0, 0}, {200, 200});
    SceneObject& over = Panel(overlay, "Over", {50, 0}, {200, 200});

    auto hits = CastAt(es, Centre());
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject.Get(), &over);
    EXPECT_EQ(hits[1].gameObject.Get(), &under);
    EXPECT_EQ(hits[2].gameObject->Name(), "WorldPanel");

    // The first sibling is drawn first, so "Over" now lies beneath "Under" although neither has
    // moved.
    over.GetTransform().SetAsFirstSibling();
    hits = CastAt(es, Centre());
    EXPECT_EQ(hits[0].gameObject.Get(), &under);

    // Overlay rectangles are screen pixels: 640 + 50 + 100 is the right edge of "Over".
    EXPECT_EQ(CastAt(es, {789.0f, 360.0f}).size(), 2u);
    // Past x = 790 only WorldPanel is left. The two hits at 789 are "Over" and WorldPanel, since
    // "Under" already ends at 640 + 100 = 740.
    EXPECT_EQ(CastAt(es, {791.0f, 360.0f}).size(), 1u);
}

TEST_F(CanvasRaycastTest, ScreenPointOntoRectanglePlaneSucceedsOrFails) {
    Camera& cam = MakeCamera();
    Canvas& canvas = WorldCanvas("Canvas", cam, {0, 0, 4});
    auto& rect = *canvas.GetRectTransform();
    Vec3 world;
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Centre(), &cam, world));
    EXPECT_NEAR(world.z, 4.0f, 1e-4f);
    EXPECT_NEAR(glm::length(Vec2(world)), 0.0f, 1e-4f);
    Vec2 local;
    // A round trip: a known point on the plane goes to the screen, loses its depth, and must come
    // back from the plane alone. The canvas is centred and unrotated, so local x and y equal the
    // world ones.
    Vec3 offCentre = cam.WorldToScreenPoint({0.5f, -0.25f, 4.0f});
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vec2(offCentre),
                                                                         &cam, local));
    EXPECT_NEAR(local.x, 0.5f, 1e-3f);
    EXPECT_NEAR(local.y, -0.25f, 1e-3f);

    // With the plane edge on or behind the camera there is no point to give, and only the false
    // return value is checked.
    rect.SetEulerAngles({0, 90, 0});  // seen edge on
    EXPECT_FALSE(
        RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Centre(), &cam, world));
    rect.SetEulerAngles({0, 0, 0});
    rect.SetPosition({0, 0, -4});  // behind the camera
    EXPECT_FALSE(
        RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Centre(), &cam, world));

    // Without a camera the rectangle is an overlay: local points are pixel offsets.
    Canvas& overlay = OverlayCanvas();
    overlay.UpdateLayout();
    SceneObject& box = Rect(overlay, "Box", {100, 0}, {50, 50});
    auto& boxRect = static_cast<RectTransform&>(box.GetTransform());
    // The box is centred at (640 + 100, 360), so the pixel (750, 370) lies 10 right of it and 10
    // above.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(boxRect, {750.0f, 370.0f},
                                                                         nullptr, local));
    EXPECT_NEAR(local.x, 10.0f, 1e-3f);
    EXPECT_NEAR(local.y, 10.0f, 1e-3f);
}

TEST_F(CanvasRaycastTest, AnchorsKeepLayoutWhenTheParentChangesSize) {
    Canvas& overlay = OverlayCanvas();
    overlay.UpdateLayout();  // 1280 x 720
    SceneObject& bar = Rect(overlay, "Bar", {0, 0}, {0, 0});
    auto& r = static_cast<RectTransform&>(bar.GetTransform());
    // Stretched along the top with a 10 px margin, 40 px tall.
    r.SetAnchorMin({0, 1});
    r.SetAnchorMax({1, 1});
    r.SetPivot({0.5f, 1});
    // The size is added to the span of the anchors: 1280 - 20 = 1260 wide and 0 + 40 tall. With
    // the pivot on the top edge and 10 px down, the bar covers x 10 to 1270 and y 670 to 710.
    r.SetSizeDelta({-20, 40});
    r.SetAnchoredPosition({0, -10});
    auto corners = r.GetWorldCorners();
    // Corner 0 is the lower left and corner 2 the upper right.
    EXPECT_EQ(corners[0], Vec3(10, 670, 0));
    EXPECT_EQ(corners[2], Vec3(1270, 710, 0));

    rt().GetScreen().width = 800;
    rt().GetScreen().height = 600;
    overlay.UpdateLayout();
    corners = r.GetWorldCorners();
    EXPECT_EQ(corners[0], Vec3(10, 550, 0));
    EXPECT_EQ(corners[2], Vec3(790, 590, 0));
    // The stored offset is relative to the anchors, so it stays the same while the corners move
    // with the screen.
    EXPECT_EQ(r.AnchoredPosition(), Vec2(0, -10));
}

// An overlay laid out for 1280 x 720 keeps its layout whole on other screens: scaled by the
// smaller ratio, its controls are drawn and hit where the layout puts them, corners included.
TEST_F(CanvasRaycastTest, AReferenceResolutionScalesTheOverlayToFitTheScreen) {
    EventSystem& es = MakeEventSystem();
    Canvas& overlay = OverlayCanvas();
    overlay.referenceResolution = {1280, 720};
    SceneObject& corner = Rect(overlay, "Cross", {0, 0}, {0, 0});
    auto& r = static_cast<RectTransform&>(corner.GetTransform());
    r.SetAnchorMin({1, 1});
    r.SetAnchorMax({1, 1});
    r.SetPivot({1, 1});
    r.SetSizeDelta({100, 100});
    // Gives the bare rectangle a graphic that the ray cast can hit.
    corner.AddComponent<UiImage>();
    struct Case {
        int width, height;
        float scale;
        Vec3 lo, hi;  // the cross's corners in pixels
    };
    for (const Case c : {Case{640, 360, 0.5f, {590, 310, 0}, {640, 360, 0}},
                         Case{1920, 1080, 1.5f, {1770, 930, 0}, {1920, 1080, 0}},
                         // A taller screen: the width sets the scale, the height is filled.
                         Case{640, 720, 0.5f, {590, 670, 0}, {640, 720, 0}}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        rt().GetScreen().width = c.width;
        rt().GetScreen().height = c.height;
        overlay.UpdateLayout();
        // The scale is the smaller of width / 1280 and height / 720. For 640 x 720 the ratios are
        // 0.5 and 1, so the 100-unit cross is drawn 50 px wide, from 590 to 640, and still touches
        // the top at 720.
        EXPECT_FLOAT_EQ(overlay.ScaleFactor(), c.scale);
        const auto corners = r.GetWorldCorners();
        EXPECT_EQ(corners[0], c.lo);
        EXPECT_EQ(corners[2], c.hi);
        // Two pixels inside the upper-right corner must hit, and two pixels outside the lower-left
        // one must miss. Together they show that the hit area is scaled along with the drawn one.
        const auto hits = CastAt(es, Vec2(c.hi) - Vec2(2, 2));
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].gameObject.Get(), &corner);
        EXPECT_TRUE(CastAt(es, Vec2(c.lo) - Vec2(2, 2)).empty());
    }
}

}  // namespace
