/*
 * Shrinks each frame to a 240-pixel-wide thumbnail and later lays the thumbnails out as a labelled
 * grid in one image. Add does the costly scaling before it takes the mutex, then appends the
 * thumbnail and its label together, so both lists keep the same length and index. Compose holds
 * the mutex throughout, so an Add from another thread waits until the sheet is drawn.
 */
#include "app/ContactSheet.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Font.h"

namespace app {

namespace {

// White text with its pen starting at (x, baseline), blended over what is there.
void DrawText(engine::Image& image, const engine::Font& font, const std::string& text, int x,
              int baseline, int clipRight) {
    const engine::Image& atlas = font.Atlas();
    for (const engine::GlyphQuad& q :
         font.Layout(text, {static_cast<float>(x), static_cast<float>(baseline)})) {
        const float s0 = q.uvMin.x, s1 = q.uvMax.x;
        const float t0 = 1.0f - q.uvMin.y, t1 = 1.0f - q.uvMax.y;  // atlas rows count down
        const int x0 = static_cast<int>(std::floor(q.min.x)), x1 = static_cast<int>(q.max.x);
        const int y0 = static_cast<int>(std::floor(q.min.y)), y1 = static_cast<int>(q.max.y);
        // The clip keeps a long label out of the next cell; the rest of the glyph is simply not
        // drawn.
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < std::min(x1, clipRight); ++px) {
                const float u = (px + 0.5f - q.min.x) / std::max(1e-3f, q.max.x - q.min.x);
                const float v = (py + 0.5f - q.min.y) / std::max(1e-3f, q.max.y - q.min.y);
                const int ax = static_cast<int>((s0 + u * (s1 - s0)) * atlas.Width());
                const int ay = static_cast<int>((t0 + v * (t1 - t0)) * atlas.Height());
                const float a = atlas.At(ax, ay).a / 255.0f;
                if (a <= 0.0f) continue;
                // Atlas alpha is the coverage: 128 over the sheet's 24 gives 24 + 231 * 0.502,
                // stored as 139.
                const glm::vec4 under(image.At(px, py));
                const glm::vec4 mixed = under + (glm::vec4(255.0f) - under) * a;
                image.Set(px, py, glm::u8vec4(glm::vec4(mixed.r, mixed.g, mixed.b, 255.0f)));
            }
    }
}

}  // namespace

void ContactSheet::Add(const engine::Image& frame, std::string label) {
    if (frame.Empty()) return;
    const int w = kThumbWidth;
    // Keeps the aspect ratio: 1280 x 720 becomes 240 x 135. The floor of 1 covers frames so wide
    // that the division gives 0.
    const int h = std::max(1, frame.Height() * w / frame.Width());
    engine::Image thumb(w, h);
    // Box filter over the source pixels each thumbnail pixel covers.
    for (int y = 0; y < h; ++y) {
        // At least one source row is taken, so a frame smaller than the thumbnail repeats pixels
        // and n below is never 0.
        const int y0 = y * frame.Height() / h, y1 = std::max(y0 + 1, (y + 1) * frame.Height() / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * frame.Width() / w,
                      x1 = std::max(x0 + 1, (x + 1) * frame.Width() / w);
            glm::uvec4 sum(0);
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) sum += glm::uvec4(frame.At(sx, sy));
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            thumb.Set(x, y, glm::u8vec4(sum / n));
        }
    }
    std::lock_guard lock(mutex_);
    thumbs_.push_back(std::move(thumb));
    labels_.push_back(std::move(label));
}

size_t ContactSheet::Count() const {
    std::lock_guard lock(mutex_);
    return thumbs_.size();
}

engine::Image ContactSheet::Compose() const {
    std::lock_guard lock(mutex_);
    if (thumbs_.empty()) return {};
    const int cols = std::min<int>(kColumns, static_cast<int>(thumbs_.size()));
    // Rounds up: 7 thumbnails in 6 columns need (7 + 5) / 6 = 2 rows. A sheet of fewer than 6 is
    // only as wide as its thumbnails.
    const int rows = (static_cast<int>(thumbs_.size()) + cols - 1) / cols;
    int thumbH = 0;
    // Cells take the tallest thumbnail's height, so frames of different shapes still line up with
    // their labels.
    for (const auto& t : thumbs_) thumbH = std::max(thumbH, t.Height());
    const int cellH = thumbH + kLabelHeight;
    const int gap = 4;
    engine::Image sheet(cols * (kThumbWidth + gap) + gap, rows * (cellH + gap) + gap,
                        {24, 24, 24, 255});
    // Without the font the sheet still shows the frames.
    auto font = engine::Font::Load(engine::Font::kDefaultPath, 13.0f);
    for (size_t i = 0; i < thumbs_.size(); ++i) {
        const int ox = gap + static_cast<int>(i % cols) * (kThumbWidth + gap);
        const int oy = gap + static_cast<int>(i / cols) * (cellH + gap);
        const auto& t = thumbs_[i];
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) sheet.Set(ox + x, oy + y, t.At(x, y));
        if (font.IsOk() && !labels_[i].empty())
            DrawText(sheet, font.Value(), labels_[i], ox + 3, oy + thumbH + kLabelHeight - 5,
                     ox + kThumbWidth);
    }
    return sheet;
}

}  // namespace app
