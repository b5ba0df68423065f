/*
 * Checks what UiImage and Text draw, in two ways. The geometry tests call PopulateMesh directly
 * and compare vertices or covered area in rectangle-local units, so they need neither a frame nor
 * a GL context. The render tests switch the render system to a 64 x 64 headless target, step one
 * frame and read single pixels back against a black background. CanvasImageTest adds a builder for
 * filled images and a point-sampling coverage measure to the shared canvas fixture, which supplies
 * the canvases, panels and camera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "canvas_fixture.h"
#include "engine/canvas/RawImage.h"
#include "engine/canvas/Text.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

namespace {

class CanvasImageTest : public CanvasFixture {
  protected:
    // A 100 x 100 filled image centred at the overlay's origin corner.
    UiImage& FilledImage(UiImage::FillMethod method, int origin, float amount,
                         bool clockwise = true) {
        Canvas& canvas = OverlayCanvas();
        SceneObject& o = Panel(canvas, "Fill", {0, 0}, {100, 100});
        auto& img = *o.GetComponent<UiImage>();
        img.type = UiImage::Type::kFilled;
        img.fillMethod = method;
        img.fillOrigin = origin;
        img.fillClockwise = clockwise;
        // The amount goes through its setter while the other fields are assigned directly. The
        // table below passes 7.0 and -1.0 and expects them to act as 1 and 0.
        img.SetFillAmount(amount);
        return img;
    }

    // Which of a grid of sample points (rectangle-local, -50..50) the triangles cover.
    static bool Covers(const Mesh& m, Vec2 p) {
        // Indices are read in threes as a plain triangle list, and the walk stops at the first
        // triangle that holds the point, so overlapping triangles are not counted twice.
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            Vec2 a(m.positions[m.indices[i]]), b(m.positions[m.indices[i + 1]]),
                c(m.positions[m.indices[i + 2]]);
            auto side = [](Vec2 u, Vec2 v, Vec2 q) {
                return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x);
            };
            float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
            // The point is outside when the three edge products have mixed signs. Asking only for
            // mixed signs makes the test independent of winding, which matters as clockwise and
            // anticlockwise fills may wind differently, and counts a point lying on an edge as
            // covered.
            bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
            if (!(neg && pos)) return true;
        }
        return false;
    }
    // Covered fraction of each quadrant: upper-left, upper-right, lower-left, lower-right.
    static std::array<float, 4> Quadrants(const Mesh& m) {
        std::array<float, 4> covered{};
        const int n = 40;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // Cell centres, never on the axes.
                float x = -50.0f + (i + 0.5f) * 100.0f / n, y = -50.0f + (j + 0.5f) * 100.0f / n;
                // Gives the index order of the returned array: x = -1.25, y = -1.25 gives 2 + 0,
                // the lower left.
                int q = (y > 0 ? 0 : 2) + (x > 0 ? 1 : 0);
                // The 40 x 40 grid puts 400 cells in each quadrant, so each covered cell adds 4 /
                // 1600 = 0.0025 and a full quadrant sums to 1.
                if (Covers(m, {x, y})) covered[q] += 4.0f / (n * n);
            }
        return covered;
    }
};

TEST_F(CanvasImageTest, FillsCoverTheExpectedPartOfTheRectangle) {
    using M = UiImage::FillMethod;
    struct Case {
        const char* name;
        M method;
        int origin;
        float amount;
        bool clockwise;
        std::array<float, 4> quadrants;  // UL, UR, LL, LR
    };
    // Origins for the radial fill are 0 bottom, 1 right, 2 top and 3 left, and the sweep starts
    // there. Three quarters clockwise from the bottom passes LL, UL and UR and leaves LR empty.
    // For the straight fills, horizontal 0 is the left edge and 1 the right, and vertical 1 is the
    // top.
    const Case cases[] = {
        {"radial quarter from the top", M::kRadial360, 2, 0.25f, true, {0, 1, 0, 0}},
        {"radial quarter from the top, anticlockwise",
         M::kRadial360,
         2,
         0.25f,
         false,
         {1, 0, 0, 0}},
        {"radial half from the left", M::kRadial360, 3, 0.5f, true, {1, 1, 0, 0}},
        {"radial three quarters from the bottom", M::kRadial360, 0, 0.75f, true, {1, 1, 1, 0}},
        {"radial eighth from the right", M::kRadial360, 1, 0.125f, true, {0, 0, 0, 0.5f}},
        {"radial full", M::kRadial360, 2, 1.0f, true, {1, 1, 1, 1}},
        {"radial empty", M::kRadial360, 2, 0.0f, true, {0, 0, 0, 0}},
        {"horizontal half from the left", M::kHorizontal, 0, 0.5f, true, {1, 0, 1, 0}},
        {"horizontal half from the right", M::kHorizontal, 1, 0.5f, true, {0, 1, 0, 1}},
        {"vertical half from the top", M::kVertical, 1, 0.5f, true, {1, 1, 0, 0}},
        {"amount above one is one", M::kHorizontal, 0, 7.0f, true, {1, 1, 1, 1}},
        {"amount below zero is zero", M::kHorizontal, 0, -1.0f, true, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The framework has already run SetUp once for the test. Running it again before each case
        // keeps the panels of earlier cases out of this one.
        SetUp();
        UiImage& img = FilledImage(k.method, k.origin, k.amount, k.clockwise);
        Mesh m;
        img.PopulateMesh(m);
        auto q = Quadrants(m);
        // The tolerance of 0.03 is 12 cells. The eighth fill needs it: its edge runs along the
        // diagonal, whose 20 cell centres may all count as covered, giving 210 / 400 = 0.525
        // instead of 0.5.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], k.quadrants[i], 0.03f) << "quadrant " << i;
    }
}

TEST_F(CanvasImageTest, RadialQuarterFromTheTopDrawsOneQuadrantInAHeadlessRender) {
    RenderSystem& render = rt().Get<RenderSystem>();
    ASSERT_TRUE(render.UseHeadless(64, 64)) << "no headless GL";
    Camera& cam = MakeCamera();
    cam.clearMode = CameraClear::kSolidColor;
    cam.backgroundColor = Color(0, 0, 0, 1);
    Canvas& canvas = OverlayCanvas();
    SceneObject& o = Panel(canvas, "Fill", {0, 0}, {64, 64});
    auto& img = *o.GetComponent<UiImage>();
    img.type = UiImage::Type::kFilled;
    img.fillMethod = UiImage::FillMethod::kRadial360;
    img.fillOrigin = 2;
    // The fill direction is left at its default, so finding the upper-right quadrant lit also pins
    // that default as clockwise.
    img.SetFillAmount(0.25f);
    rt().Step();

    engine::Image frame = render.ReadFrame();
    ASSERT_EQ(frame.Width(), 64);
    // Image rows run top down: the upper-right quadrant is x 32..63, y 0..31.
    EXPECT_EQ(frame.At(48, 16), glm::u8vec4(255, 255, 255, 255));
    // Close to the vertical axis where the sweep starts, while the sample before it lies on the
    // quadrant's diagonal.
    EXPECT_EQ(frame.At(40, 4).r, 255);
    EXPECT_EQ(frame.At(16, 16).r, 0);
    EXPECT_EQ(frame.At(16, 48).r, 0);
    EXPECT_EQ(frame.At(48, 48).r, 0);
}

TEST_F(CanvasImageTest, WorldCanvasDrawsInCamerasWhoseMaskHoldsItsLayer) {
    RenderSystem& render = rt().Get<RenderSystem>();
    ASSERT_TRUE(render.UseHeadless(64, 64)) << "no headless GL";
    Camera& cam = MakeCamera();
    cam.clearMode = CameraClear::kSolidColor;
    cam.backgroundColor = Color(0, 0, 0, 1);
    Canvas& canvas = WorldCanvas("World", cam, {0, 0, 5});
    // Only the canvas's own object is given a layer here; the panel is not given one.
    canvas.Owner().SetLayer(5);
    Panel(canvas, "Red", {0, 0}, {1, 1}).GetComponent<UiImage>()->color = Color(1, 0, 0, 1);
    rt().Step();
    engine::Image frame = render.ReadFrame();
    EXPECT_EQ(frame.At(32, 32), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(frame.At(2, 2).r, 0);

    // Clears bit 5 and keeps the other 31. The camera's default mask held that bit, or the red
    // pixel above would have failed.
    cam.cullingMask = LayerMask{~(1u << 5)};
    rt().Step();
    EXPECT_EQ(render.ReadFrame().At(32, 32).r, 0);
}

TEST_F(CanvasImageTest, TextDrawsItsGlyphsFromTheFontAtlas) {
    RenderSystem& render = rt().Get<RenderSystem>();
    ASSERT_TRUE(render.UseHeadless(64, 64)) << "no headless GL";
    Camera& cam = MakeCamera();
    cam.clearMode = CameraClear::kSolidColor;
    cam.backgroundColor = Color(0, 0, 0, 1);
    Canvas& canvas = OverlayCanvas();
    auto& text = Rect(canvas, "Label", {0, 0}, {64, 64}).AddComponent<Text>();
    text.text = "##";
    text.fontSize = 40;
    text.alignment = TextAnchor::kMiddleCenter;
    rt().Step();
    engine::Image frame = render.ReadFrame();
    int lit = 0;
    // A pixel counts as lit above half brightness, so faint glyph edges are left out. The bounds
    // are 100 and 2048 of the 4096 pixels.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) lit += frame.At(x, y).r > 128;
    EXPECT_GT(lit, 100);      // the glyphs show
    EXPECT_LT(lit, 64 * 32);  // as glyphs, not as a filled box
}

TEST_F(CanvasImageTest, TextIsLaidOutByItsAlignment) {
    Canvas& canvas = OverlayCanvas();
    SceneObject& o = Rect(canvas, "Label", {0, 0}, {400, 100});
    auto& text = o.AddComponent<Text>();
    text.text = "Hello";
    text.fontSize = 20;
    ASSERT_NE(text.GetFont(), nullptr);
    auto bounds = [&] {
        Mesh m;
        text.PopulateMesh(m);
        // The start values lie beyond any real vertex, so the first one replaces both.
        Vec2 lo(1e9f), hi(-1e9f);
        for (const Vec3& p : m.positions) lo = glm::min(lo, Vec2(p)), hi = glm::max(hi, Vec2(p));
        return std::pair(lo, hi);
    };
    text.alignment = TextAnchor::kUpperLeft;
    auto [lo, hi] = bounds();
    EXPECT_NEAR(lo.x, -200.0f, 3.0f);
    EXPECT_LE(hi.y, 50.0f);
    // The top of the glyphs must be within 20 units, one font size, of the rectangle's upper edge
    // at 50.
    EXPECT_GT(hi.y, 30.0f);
    text.alignment = TextAnchor::kMiddleCenter;
    std::tie(lo, hi) = bounds();
    // The sum is twice the centre, so a tolerance of 3 lets the text sit 1.5 units off centre, and
    // 8 below allows 4 vertically.
    EXPECT_NEAR(lo.x + hi.x, 0.0f, 3.0f);
    EXPECT_NEAR(lo.y + hi.y, 0.0f, 8.0f);
    text.alignment = TextAnchor::kLowerRight;
    std::tie(lo, hi) = bounds();
    EXPECT_NEAR(hi.x, 200.0f, 3.0f);
    EXPECT_GE(lo.y, -50.0f);
}

// Glyph quads of a text, as drawn in its rectangle.
std::pair<Vec2, Vec2> GlyphBounds(const Text& text) {
    Mesh m;
    text.PopulateMesh(m);
    // A mesh without vertices returns these start values unchanged.
    Vec2 lo(1e9f), hi(-1e9f);
    for (const Vec3& p : m.positions) lo = glm::min(lo, Vec2(p)), hi = glm::max(hi, Vec2(p));
    return {lo, hi};
}

TEST_F(CanvasImageTest, LongTextWrapsAtSpacesInsideANarrowRectangle) {
    Canvas& canvas = OverlayCanvas();
    auto& text = Rect(canvas, "Message", {0, 0}, {160, 400}).AddComponent<Text>();
    text.fontSize = 20;
    text.alignment = TextAnchor::kMiddleCenter;
    text.text = "Could not connect to the service: check the network and try again.";
    auto [lo, hi] = GlyphBounds(text);
    EXPECT_GE(lo.x, -80.0f);
    EXPECT_LE(hi.x, 80.0f);
    const auto lines = text.DrawnLines();
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    // Rejoining with single spaces must restore the text, so each break swallows exactly the one
    // space it falls on. A space left at a line's end would show up doubled.
    for (const std::string& l : lines) {
        EXPECT_FALSE(l.empty());
        EXPECT_NE(l.front(), ' ');
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, text.text);  // broken at spaces only, no word cut

    // A word wider than the line is cut between whole characters (two bytes each here).
    text.text =
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\xD1\x81\xD1\x82\xD0\xB2"
        "\xD0\xB8\xD0\xB5\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    std::tie(lo, hi) = GlyphBounds(text);
    EXPECT_GE(lo.x, -80.0f);
    EXPECT_LE(hi.x, 80.0f);
    // An odd byte count would mean a line ends in the middle of a two-byte character.
    for (const std::string& l : text.DrawnLines()) EXPECT_EQ(l.size() % 2, 0u) << l;

    // An explicit line break stays; a line that fits is left as it is.
    text.text = "Short\nlines";
    EXPECT_EQ(text.DrawnLines(), (std::vector<std::string>{"Short", "lines"}));
    text.wrap = false;
    text.text = "Could not connect to the service";
    EXPECT_EQ(text.DrawnLines().size(), 1u);
}

TEST_F(CanvasImageTest, ShrinkToFitStepsTheFontDownUntilTheTextFits) {
    Canvas& canvas = OverlayCanvas();
    auto& text = Rect(canvas, "Message", {0, 0}, {200, 60}).AddComponent<Text>();
    text.fontSize = 40;
    text.text = "A message far too long for a small box at this size";
    auto [lo, hi] = GlyphBounds(text);
    EXPECT_LT(lo.y, -30.0f);  // without shrinking it runs out of the box
    text.shrinkToFit = true;
    text.minFontSize = 8;
    const int size = text.DrawnFontSize();
    EXPECT_LT(size, 40);
    EXPECT_GE(size, 8);
    std::tie(lo, hi) = GlyphBounds(text);
    EXPECT_GE(lo.x, -100.0f);
    EXPECT_LE(hi.x, 100.0f);
    EXPECT_GE(lo.y, -30.0f);
    EXPECT_LE(hi.y, 30.0f);
    // Shrinking is still on, so the size must be worked out afresh from fontSize and not carried
    // over from the long text.
    text.text = "Fits";
    EXPECT_EQ(text.DrawnFontSize(), 40);  // a text that fits keeps its size
}

}  // namespace
