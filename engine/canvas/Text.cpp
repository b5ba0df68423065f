/*
 * Breaks a string into lines, picks a font size and emits one quad per glyph. Drawing, measuring
 * and the atlas lookup all go through DrawnFontSize, so the glyph coordinates and the texture
 * belong to the same size. That size is the set one or the result of a search that lays the text
 * out at trial sizes, remembered in fit_ until a compared input changes. Wrapping and height both
 * build on Lines, which yields at least one line even for empty text.
 */
#include "engine/canvas/Text.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/canvas/FontCache.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Font.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

void Text::Describe(TypeBuilder<Text>& t) {
    t.Inherit<Graphic>();
    t.Field("text", &Text::text);
    t.Field("font", &Text::font);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("lineSpacing", &Text::lineSpacing);
    t.Field("wrap", &Text::wrap);
    t.Field("shrinkToFit", &Text::shrinkToFit);
    t.Field("minFontSize", &Text::minFontSize);
}

std::shared_ptr<const Font> Text::GetFont() const {
    return GetRuntime().Get<FontCache>().Get(font, DrawnFontSize());
}

std::shared_ptr<const Texture> Text::MainTexture() const {
    return GetRuntime().Get<FontCache>().Atlas(font, DrawnFontSize());
}

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
    // The views point into the caller's text, which must outlive them. Empty text gives one empty
    // line, and a trailing break gives an empty last line.
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
        if (nl == std::string_view::npos) return out;
        start = nl + 1;
    }
}

float BlockHeight(const Font& f, size_t lines, float spacing) {
    // The count must be at least 1, as the unsigned subtraction would wrap at 0. With ascent 10,
    // descent 4, line height 16 and spacing 1, three lines take 14 + 32 = 46.
    return f.Ascent() + f.Descent() + static_cast<float>(lines - 1) * f.LineHeight() * spacing;
}

// UTF-8 bytes of the form 10xxxxxx continue a character, so a cut before one would split it.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix of `word` (whole characters, at least one) no wider than `width`.
size_t FittingPrefix(const Font& f, std::string_view word, float width) {
    size_t best = 0;
    for (size_t end = 1; end <= word.size(); ++end) {
        if (end < word.size() && Continuation(word[end])) continue;
        // The first whole character is accepted without a width test, so the caller makes progress
        // however narrow the line is.
        if (best != 0 && f.MeasureWidth(word.substr(0, end)) > width) break;
        best = end;
    }
    return best;
}

}  // namespace

std::vector<std::string> Text::Wrap(const Font& f, std::string_view text, float width) {
    std::vector<std::string> out;
    for (std::string_view line : Lines(text)) {
        // A line that already fits is kept as written, repeated spaces included. Only lines that
        // need breaking have their runs of spaces collapsed.
        if (f.MeasureWidth(line) <= width) {
            out.emplace_back(line);
            continue;
        }
        std::string current;
        size_t pos = 0;
        while (pos < line.size()) {
            size_t space = line.find(' ', pos);
            if (space == std::string_view::npos) space = line.size();
            std::string_view word = line.substr(pos, space - pos);
            pos = space + 1;
            if (word.empty()) continue;
            if (!current.empty()) {
                std::string candidate = current + " " + std::string(word);
                if (f.MeasureWidth(candidate) <= width) {
                    current = std::move(candidate);
                    continue;
                }
                out.push_back(std::move(current));
                current.clear();
            }
            // The word starts a line; one wider than the line is cut between characters.
            while (f.MeasureWidth(word) > width) {
                size_t cut = FittingPrefix(f, word, width);
                // The rest is a single character wider than the line. It is left to stick out,
                // since cutting again would loop forever.
                if (cut >= word.size()) break;
                out.emplace_back(word.substr(0, cut));
                word.remove_prefix(cut);
            }
            current = std::string(word);
        }
        // Pushed even when empty, so an overlong line made only of spaces still takes up a row.
        out.push_back(std::move(current));
    }
    return out;
}

std::vector<std::string> Text::LinesFor(const Font& f, float width) const {
    if (wrap && width > 0.0f) return Wrap(f, text, width);
    std::vector<std::string> out;
    for (std::string_view l : Lines(text)) out.emplace_back(l);
    return out;
}

bool Text::Fits(const Font& f, float width, float height) const {
    auto lines = LinesFor(f, width);
    if (BlockHeight(f, lines.size(), lineSpacing) > height) return false;
    // The widths need checking even after wrapping, because a single character can be wider than
    // the rectangle.
    for (const std::string& l : lines)
        if (f.MeasureWidth(l) > width) return false;
    return true;
}

int Text::DrawnFontSize() const {
    if (!shrinkToFit || text.empty() || minFontSize >= fontSize) return fontSize;
    RectTransform* rt = GetRectTransform();
    if (!rt) return fontSize;
    const RectTransform::Rect r = rt->GetRect();
    // Measuring is costly and this runs several times per draw, so the last answer is reused while
    // these inputs match.
    if (fit_.text == text && fit_.width == r.width && fit_.height == r.height &&
        fit_.fontSize == fontSize && fit_.minFontSize == minFontSize && fit_.wrap == wrap &&
        fit_.lineSpacing == lineSpacing)
        return fit_.size;
    FontCache& cache = GetRuntime().Get<FontCache>();
    auto fits = [&](int size) {
        auto f = cache.Get(font, size);
        // A font that cannot be loaded counts as fitting, which ends the search at the full size.
        return !f || Fits(*f, r.width, r.height);
    };
    // Each size is a baked atlas: search, rather than step down one size at a time.
    int size = fontSize;
    if (!fits(fontSize)) {
        // The binary search assumes that if a size fits, smaller ones do too. With fontSize 20, a
        // minimum of 10 and 14 the largest that fits, it tries 14, 17 and 15 and settles on 14.
        int lo = std::max(1, minFontSize), hi = fontSize - 1;
        // The minimum is the answer when no size fits, so the text may still overflow.
        size = lo;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (fits(mid)) {
                size = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    fit_ = {text, r.width, r.height, fontSize, minFontSize, wrap, lineSpacing, size};
    return size;
}

std::vector<std::string> Text::DrawnLines() const {
    auto f = GetFont();
    RectTransform* rt = GetRectTransform();
    if (!f || !rt) return {};
    return LinesFor(*f, rt->GetRect().width);
}

Vec2 Text::PreferredSize() const {
    auto f = GetFont();
    if (!f) return Vec2(0.0f);
    float width = 0.0f;
    // Only explicit breaks count here, so the width is what the text would need without wrapping.
    auto lines = Lines(text);
    for (std::string_view l : lines) width = std::max(width, f->MeasureWidth(l));
    return Vec2(width, BlockHeight(*f, lines.size(), lineSpacing));
}

void Text::PopulateMesh(Mesh& mesh) const {
    RectTransform* rt = GetRectTransform();
    if (!rt || text.empty()) return;
    auto f = GetFont();
    if (!f) return;
    RectTransform::Rect r = rt->GetRect();
    auto lines = LinesFor(*f, r.width);
    float step = f->LineHeight() * lineSpacing;
    float block = BlockHeight(*f, lines.size(), lineSpacing);
    // The nine anchors are numbered row by row: 5 gives row 1 and column 2, middle right. The
    // clamps keep an out-of-range loaded value usable.
    int a = static_cast<int>(alignment);
    int row = std::clamp(a / 3, 0, 2);  // 0 upper, 1 middle, 2 lower
    int column = std::clamp(a % 3, 0, 2);
    // For the middle row, a rectangle at y = 0 with height 100 and a block of 40 puts the top at
    // 70, leaving 30 above and below.
    float top =
        row == 0 ? r.y + r.height : (row == 1 ? r.y + (r.height + block) * 0.5f : r.y + block);
    float baseline = top - f->Ascent();
    Color c = DrawColor();
    for (const std::string& line : lines) {
        float width = f->MeasureWidth(line);
        float x = column == 0
                      ? r.x
                      : (column == 1 ? r.x + (r.width - width) * 0.5f : r.x + r.width - width);
        for (const GlyphQuad& q : f->Layout(line, {x, 0.0f})) {
            // Layout's y grows downward and the rectangle's grows upward, so min and max swap. The
            // texture rectangle starts at uvMax.y with a negative height to match.
            Vec2 lo(q.min.x, baseline - q.max.y);
            Vec2 hi(q.max.x, baseline - q.min.y);
            AddQuad(mesh, lo, hi,
                    Vec4(q.uvMin.x, q.uvMax.y, q.uvMax.x - q.uvMin.x, q.uvMin.y - q.uvMax.y), c);
        }
        baseline -= step;
    }
}

}  // namespace engine
