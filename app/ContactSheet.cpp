#include "app/ContactSheet.h"

#include <algorithm>

namespace app {

void ContactSheet::Add(const engine::Image& frame) {
    if (frame.Empty()) return;
    const int w = kThumbWidth;
    const int h = std::max(1, frame.Height() * w / frame.Width());
    engine::Image thumb(w, h);
    // Box filter over the source pixels each thumbnail pixel covers.
    for (int y = 0; y < h; ++y) {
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
}

size_t ContactSheet::Count() const {
    std::lock_guard lock(mutex_);
    return thumbs_.size();
}

engine::Image ContactSheet::Compose() const {
    std::lock_guard lock(mutex_);
    if (thumbs_.empty()) return {};
    const int cols = std::min<int>(kColumns, static_cast<int>(thumbs_.size()));
    const int rows = (static_cast<int>(thumbs_.size()) + cols - 1) / cols;
    int cellH = 0;
    for (const auto& t : thumbs_) cellH = std::max(cellH, t.Height());
    const int gap = 4;
    engine::Image sheet(cols * (kThumbWidth + gap) + gap, rows * (cellH + gap) + gap,
                        {24, 24, 24, 255});
    for (size_t i = 0; i < thumbs_.size(); ++i) {
        const int ox = gap + static_cast<int>(i % cols) * (kThumbWidth + gap);
        const int oy = gap + static_cast<int>(i / cols) * (cellH + gap);
        const auto& t = thumbs_[i];
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) sheet.Set(ox + x, oy + y, t.At(x, y));
    }
    return sheet;
}

}  // namespace app
