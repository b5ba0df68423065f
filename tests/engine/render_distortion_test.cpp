#include <gtest/gtest.h>

#include "engine/render/BuiltinShaders.h"
#include "engine/render/FullScreenPass.h"
#include "engine/render/ShaderLibrary.h"
#include "render_gl_fixture.h"

namespace engine {
namespace {

constexpr int kSide = 128;
constexpr int kLineX = kSide * 3 / 4;

class RenderDistortion : public testing::HeadlessGlTest {
  protected:
    // Grey picture with a white vertical line at 3/4 of its width (3 pixels wide, so that
    // sampling with a stride above one pixel still meets it), through the distortion pass.
    Image Distort(float k, float kcube) {
        Image source(kSide, kSide, {100, 100, 100, 255});
        for (int y = 0; y < kSide; ++y) {
            for (int x = kLineX - 1; x <= kLineX + 1; ++x) source.Set(x, y, {255, 255, 255, 255});
        }
        auto texture = Texture::FromImage(source, Texture::Filter::kNearest);
        auto target = RenderTarget::Create(kSide, kSide, false);
        auto pass = FullScreenPass::Create();
        auto binder = MaterialBinder::Create();
        auto program = library_.Get(BuiltinShaders::kLensDistortion);
        EXPECT_TRUE(texture && target && pass && binder && program) << program.Error();
        if (!(texture && target && pass && binder && program)) return {};
        Material material(BuiltinShaders::kLensDistortion);
        material.SetFloat("_k", k);
        material.SetFloat("_kcube", kcube);
        auto status = pass.Value().Run(texture.Value(), target.Value(), *program.Value(), material,
                                       binder.Value());
        EXPECT_TRUE(status) << status.Error();
        return target.Value().ReadPixels();
    }

    // Middle column of the bright pixels in an image row, -1 when the row has none.
    static int LineColumn(const Image& image, int row) {
        int sum = 0, count = 0;
        for (int x = 0; x < image.Width(); ++x) {
            if (image.At(x, row).g > 200) {
                sum += x;
                ++count;
            }
        }
        return count == 0 ? -1 : (sum + count / 2) / count;
    }

    ShaderLibrary library_;
};

TEST_F(RenderDistortion, ZeroCoefficientsLeaveThePictureAlone) {
    const Image out = Distort(0.0f, 0.0f);
    ASSERT_FALSE(out.Empty());
    EXPECT_EQ(LineColumn(out, kSide / 2), kLineX);
    EXPECT_EQ(LineColumn(out, kSide / 10), kLineX);
    EXPECT_TRUE(testing::ColourNear(out.At(0, 0), {100, 100, 100, 255}));
}

TEST_F(RenderDistortion, PositiveCoefficientsBendTheLine) {
    const Image out = Distort(1.0f, 1.0f);
    ASSERT_FALSE(out.Empty());
    // Image rows count from the top; row 19 sits at 85% of the height.
    const int middle = LineColumn(out, kSide / 2);
    const int high = LineColumn(out, 19);
    const int low = LineColumn(out, kSide - 1 - 19);
    ASSERT_GE(middle, 0);
    ASSERT_GE(high, 0);
    // Sampling further out the further from the centre pulls the line inwards, more so away
    // from the middle row, and the same above and below it.
    EXPECT_LT(middle, kLineX);
    EXPECT_LE(high, middle - 2);
    EXPECT_NEAR(high, low, 1);
    // Corners sample outside the source and go black.
    EXPECT_TRUE(testing::ColourNear(out.At(0, 0), {0, 0, 0, 255}));
    EXPECT_TRUE(testing::ColourNear(out.At(kSide - 1, kSide - 1), {0, 0, 0, 255}));
    EXPECT_TRUE(testing::ColourNear(out.At(kSide / 2, kSide / 2), {100, 100, 100, 255}));
}

TEST_F(RenderDistortion, CubicTermAloneAlsoBends) {
    const Image out = Distort(0.0f, 4.0f);
    ASSERT_FALSE(out.Empty());
    EXPECT_LT(LineColumn(out, 19), LineColumn(out, kSide / 2));
}

}  // namespace
}  // namespace engine
