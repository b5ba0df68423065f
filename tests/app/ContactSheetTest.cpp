// The contact sheet: a tile per frame with its game time and scene written under it.
#include <gtest/gtest.h>

#include "app/ContactSheet.h"

namespace {

int BrightPixels(const engine::Image& sheet, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < sheet.Width(); ++x) n += sheet.At(x, y).r > 160;
    return n;
}

TEST(ContactSheet, EachTileCarriesItsLabelUnderTheFrame) {
    app::ContactSheet sheet;
    const engine::Image frame(480, 270, {10, 10, 10, 255});
    sheet.Add(frame, "12.5 s  party");
    sheet.Add(frame);  // a tile without a label stays dark
    const engine::Image out = sheet.Compose();
    const int thumbH = 270 * app::ContactSheet::kThumbWidth / 480;
    ASSERT_EQ(out.Height(), thumbH + app::ContactSheet::kLabelHeight + 8);
    // Only the label strip of the first tile is lit: the text is there, inside its tile.
    const int strip0 = 4 + thumbH, strip1 = strip0 + app::ContactSheet::kLabelHeight;
    EXPECT_EQ(BrightPixels(out, 0, strip0), 0);
    int first = 0, second = 0;
    for (int y = strip0; y < strip1; ++y)
        for (int x = 0; x < out.Width(); ++x)
            if (out.At(x, y).r > 160) (x < 4 + app::ContactSheet::kThumbWidth ? first : second)++;
    EXPECT_GT(first, 40);
    EXPECT_EQ(second, 0);
}

}  // namespace
