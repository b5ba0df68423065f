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
}

std::shared_ptr<const Font> Text::GetFont() const {
    return GetRuntime().Service<FontCache>().Get(font, fontSize);
}

std::shared_ptr<const Texture> Text::MainTexture() const {
    return GetRuntime().Service<FontCache>().Atlas(font, fontSize);
}

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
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
    return f.Ascent() + f.Descent() + static_cast<float>(lines - 1) * f.LineHeight() * spacing;
}

}  // namespace

Vec2 Text::PreferredSize() const {
    auto f = GetFont();
    if (!f) return Vec2(0.0f);
    float width = 0.0f;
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
    auto lines = Lines(text);
    float step = f->LineHeight() * lineSpacing;
    float block = BlockHeight(*f, lines.size(), lineSpacing);
    int a = static_cast<int>(alignment);
    int row = std::clamp(a / 3, 0, 2);  // 0 upper, 1 middle, 2 lower
    int column = std::clamp(a % 3, 0, 2);
    float top =
        row == 0 ? r.y + r.height : (row == 1 ? r.y + (r.height + block) * 0.5f : r.y + block);
    float baseline = top - f->Ascent();
    Color c = DrawColor();
    for (std::string_view line : lines) {
        float width = f->MeasureWidth(line);
        float x = column == 0
                      ? r.x
                      : (column == 1 ? r.x + (r.width - width) * 0.5f : r.x + r.width - width);
        for (const GlyphQuad& q : f->Layout(line, {x, 0.0f})) {
            Vec2 lo(q.min.x, baseline - q.max.y);
            Vec2 hi(q.max.x, baseline - q.min.y);
            AddQuad(mesh, lo, hi,
                    Vec4(q.uvMin.x, q.uvMax.y, q.uvMax.x - q.uvMin.x, q.uvMin.y - q.uvMax.y), c);
        }
        baseline -= step;
    }
}

}  // namespace engine
