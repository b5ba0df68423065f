/*
 * Checks the picture and font code from file to pixels and back. A small pattern goes out through
 * the PNG writer and must load again byte for byte, a frame drawn by GL takes the same trip to
 * settle which way up it is stored, and a font is loaded, measured and laid out against its atlas.
 * Loaders hand back a result that tests false on failure, so each test asserts on it before
 * reading the value. Files are written below the system's temporary directory and removed
 * afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/PngWriter.h"
#include "render_gl_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class RenderImage : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep runs going on at the same time out of each
        // other's files, since TearDown deletes the whole directory.
        dir_ = fs::temp_directory_path() /
               ("wasp_render_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// No two pixels are alike, so a swapped axis or channel shows up. Pixel (4, 2) is {200, 200, 215,
// 130}; the largest products still fit a byte, and alpha is never 255, so a dropped alpha shows
// too.
Image Pattern() {
    Image img(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            img.Set(x, y,
                    {static_cast<std::uint8_t>(x * 50), static_cast<std::uint8_t>(y * 100),
                     static_cast<std::uint8_t>(255 - x * 10), static_cast<std::uint8_t>(128 + y)});
        }
    }
    return img;
}

TEST_F(RenderImage, PngRoundTripIsExact) {
    const Image img = Pattern();
    const std::string path = (dir_ / "pattern.png").string();
    ASSERT_TRUE(PngWriter::Write(path, img));
    // A finished write must leave no temporary file beside the picture.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    auto back = Image::LoadFile(path);
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(back.Value().Width(), 5);
    EXPECT_EQ(back.Value().Height(), 3);
    EXPECT_EQ(back.Value().Pixels(), img.Pixels());
}

TEST_F(RenderImage, BadInputsAreErrors) {
    EXPECT_FALSE(Image::LoadFile((dir_ / "missing.png").string()));
    const std::string junk = (dir_ / "junk.png").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // LoadFile opens it.
    std::ofstream(junk) << "not a picture";
    auto bad = Image::LoadFile(junk);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.Error().find("junk.png"), std::string::npos) << bad.Error();
    EXPECT_FALSE(PngWriter::Write((dir_ / "no" / "such" / "dir.png").string(), Pattern()));
    EXPECT_FALSE(PngWriter::Write((dir_ / "empty.png").string(), Image{}));
    // Four RGBA pixels need 2 * 2 * 4 = 16 bytes: 15 are refused here and 16 accepted below.
    EXPECT_FALSE(Image::FromRgba(2, 2, std::vector<std::uint8_t>(15)));
    EXPECT_FALSE(Image::FromRgba(-1, 2, {}));
    EXPECT_TRUE(Image::FromRgba(2, 2, std::vector<std::uint8_t>(16)));
}

TEST_F(RenderImage, FlipAndBoundsOfPixelAccess) {
    Image img = Pattern();
    const auto top = img.At(2, 0);
    img.FlipVertically();
    // With three rows, row 0 lands in row 3 - 1 - 0 = 2, in the same column.
    EXPECT_EQ(img.At(2, 2), top);
    // Reads outside the picture give zero in all four channels; x = 5 is the first column past the
    // right edge.
    EXPECT_EQ(img.At(-1, 0), glm::u8vec4(0));
    EXPECT_EQ(img.At(5, 0), glm::u8vec4(0));
    img.Set(99, 99, {1, 2, 3, 4});  // ignored
}

class RenderFrameToPng : public testing::HeadlessGlTest {};

TEST_F(RenderFrameToPng, FileRowZeroIsTheTopOfTheFrame) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so this box is the upper half. glClear obeys the scissor,
    // which leaves the lower half blue.
    glScissor(0, kSize / 2, kSize, kSize / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const fs::path path =
        fs::temp_directory_path() / ("wasp_render_frame_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(PngWriter::Write(path.string(), Context().ReadPixels()));
    auto back = Image::LoadFile(path.string());
    // The pixels are already in memory; removing the file before the assertions keeps a failed one
    // from leaving it behind.
    fs::remove(path);
    ASSERT_TRUE(back) << back.Error();
    EXPECT_TRUE(testing::ColourNear(back.Value().At(0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(testing::ColourNear(back.Value().At(0, kSize - 1), {0, 0, 255, 255}));
}

TEST(RenderFont, BakesAndMeasuresDejaVu) {
    auto loaded = Font::Load(Font::kDefaultPath, 24.0f);
    ASSERT_TRUE(loaded) << loaded.Error();
    const Font& font = loaded.Value();
    EXPECT_GT(font.Ascent(), 10.0f);
    EXPECT_GT(font.Descent(), 0.0f);
    EXPECT_GE(font.LineHeight(), font.Ascent() + font.Descent());
    EXPECT_FALSE(font.Atlas().Empty());

    EXPECT_EQ(font.MeasureWidth(""), 0.0f);
    EXPECT_GT(font.MeasureWidth("WW"), font.MeasureWidth("ii"));
    // Advances simply add up: pair spacing between the inner "b" and "a" would break this
    // equality.
    EXPECT_NEAR(font.MeasureWidth("abab"), 2 * font.MeasureWidth("ab"), 1e-3f);
    EXPECT_TRUE(font.HasGlyph(U'Я'));
    EXPECT_GT(font.MeasureWidth("Привет"), 0.0f);

    // A space advances the pen but makes no quad; quads sit on the baseline, left to right.
    const auto quads = font.Layout("A b", {10, 50});
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_LT(quads[0].max.x, quads[1].min.x);
    EXPECT_LT(quads[0].min.y, 50.0f);
    // y grows downwards here, so the bottom of "A" is its larger y and rests on the baseline at
    // 50, give or take antialiased edges.
    EXPECT_NEAR(quads[0].max.y, 50.0f, 2.0f);
    for (const auto& q : quads) {
        EXPECT_GT(q.uvMin.y, q.uvMax.y);  // v runs up, the quad's top has the larger v
        for (float c : {q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y}) {
            EXPECT_GE(c, 0.0f);
            EXPECT_LE(c, 1.0f);
        }
    }
    // The atlas holds coverage where the glyph is.
    int covered = 0;
    // Starts at byte 3 and steps by 4 to read only the alpha of each RGBA pixel.
    for (std::size_t i = 3; i < font.Atlas().Pixels().size(); i += 4) {
        covered += font.Atlas().Pixels()[i] > 128;
    }
    EXPECT_GT(covered, 100);
}

TEST(RenderFont, BadInputsAreErrors) {
    EXPECT_FALSE(Font::Load("/nonexistent/font.ttf", 24.0f));
    EXPECT_FALSE(Font::FromMemory(std::vector<std::uint8_t>(64, 7), 24.0f));
    EXPECT_FALSE(Font::Load(Font::kDefaultPath, 0.0f));
    auto font = Font::Load(Font::kDefaultPath, 16.0f);
    ASSERT_TRUE(font) << font.Error();
    // Broken UTF-8 and unknown characters fall back to '?' rather than vanishing.
    const float question = font.Value().MeasureWidth("?");
    EXPECT_NEAR(font.Value().MeasureWidth("\xff"), question, 1e-3f);
    // The first two bytes of a three-byte character: the cut-off sequence counts as one '?', not
    // one per byte.
    EXPECT_NEAR(font.Value().MeasureWidth("\xe2\x82"), question, 1e-3f);
    EXPECT_NEAR(font.Value().MeasureWidth("\xe4\xb8\xad"), question, 1e-3f);  // CJK, not baked
}

TEST(RenderFont, DecodesUtf8) {
    // One character of each UTF-8 length, 1, 2, 3 and 4 bytes: ten bytes become four code points.
    EXPECT_EQ(Font::DecodeUtf8("aЯ€😀"), (std::vector<char32_t>{U'a', U'Я', U'€', U'😀'}));
}

}  // namespace
}  // namespace engine
