/*
 * Loads a TrueType font, packs its glyphs into one atlas image at a fixed pixel height, and lays
 * out UTF-8 text as textured quads. Load reads the file and hands the bytes to FromMemory, which
 * fills the metrics, atlas and glyph table. MeasureWidth and Layout then decode the text and look
 * up each code point through Find, so both step by the same advances. Layout coordinates have y
 * pointing down, with the origin on the baseline.
 */
#include "engine/render/Font.h"

#include <stb/stb_truetype.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// A run of consecutive code points to pack, given by its first one and its length.
struct Range {
    char32_t first;
    int count;
};

// Characters outside these runs are drawn as '?'. The order also fixes where each run's results
// lie in the packed array.
constexpr Range kRanges[] = {
    {0x20, 0x7F - 0x20},     // Basic Latin
    {0xA0, 0x100 - 0xA0},    // Latin-1
    {0x400, 0x460 - 0x400},  // Cyrillic
};

// 64 MiB, checked before the buffer is allocated.
constexpr std::size_t kMaxFontBytes = 64u << 20;

}  // namespace

// Malformed input yields U+FFFD instead of an error. For the bytes C3 A9, the lead gives 3 and the
// next byte adds 0x29, so (3 << 6) | 0x29 = 0xE9.
std::vector<char32_t> Font::DecodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // A stray continuation byte or a lead of 0xF8 and above cannot start a character, so
            // it is replaced alone.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (i + static_cast<std::size_t>(extra) >= s.size()) {
            // Truncated sequence at the end of the text.
            out.push_back(0xFFFD);
            break;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            // Skips just the lead byte, so the byte that broke the sequence is decoded on its own:
            // C3 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        // Four-byte forms can encode values past the end of Unicode, such as F4 90 80 80.
        out.push_back(cp > 0x10FFFF ? char32_t{0xFFFD} : cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

Result<Font> Font::Load(const std::string& path, float pixelHeight) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<Font>::Failure("cannot open font '" + path + "'");
    std::vector<std::uint8_t> bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // A failed seek or tell reports -1 and is caught here along with an empty file.
    if (size <= 0 || static_cast<std::size_t>(size) > kMaxFontBytes) {
        return Result<Font>::Failure("font '" + path + "' is empty or too large");
    }
    in.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in) return Result<Font>::Failure("cannot read font '" + path + "'");
    return FromMemory(std::move(bytes), pixelHeight, path);
}

Result<Font> Font::FromMemory(std::vector<std::uint8_t> ttf, float pixelHeight,
                              const std::string& name) {
    using R = Result<Font>;
    // Written as a negated range so that NaN is refused too.
    if (!(pixelHeight >= 4.0f && pixelHeight <= 256.0f)) {
        return R::Failure("font '" + name + "': pixel height must be 4..256");
    }
    const int offset = stbtt_GetFontOffsetForIndex(ttf.data(), 0);
    stbtt_fontinfo info;
    if (ttf.size() < 12 || offset < 0 || !stbtt_InitFont(&info, ttf.data(), offset)) {
        return R::Failure("font '" + name + "' is not a TrueType font");
    }
    Font font;
    font.pixelHeight_ = pixelHeight;
    // The scale makes ascent to descent span pixelHeight: with 1900 and -500 font units at 24
    // pixels it is 0.01.
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    font.ascent_ = ascent * scale;
    // Font files store the descent as a negative number; it is kept here as a positive distance
    // below the baseline.
    font.descent_ = -descent * scale;
    font.lineHeight_ = (ascent - descent + gap) * scale;

    int total = 0;
    for (const Range& r : kRanges) total += r.count;
    // One slot per code point, 95 + 96 + 96 = 287. It must not be resized later, as the pack
    // ranges point into it.
    std::vector<stbtt_packedchar> packed(static_cast<std::size_t>(total));
    // Start small and grow until every glyph fits.
    for (int side = 256; side <= 4096; side *= 2) {
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(side) * side);
        stbtt_pack_context pc;
        // One pixel of padding keeps filtering from picking up a neighbouring glyph.
        if (!stbtt_PackBegin(&pc, coverage.data(), side, side, 0, 1, nullptr)) break;
        stbtt_PackSetOversampling(&pc, 1, 1);
        std::vector<stbtt_pack_range> ranges;
        int at = 0;
        for (const Range& r : kRanges) {
            stbtt_pack_range pr{};
            pr.font_size = pixelHeight;
            pr.first_unicode_codepoint_in_range = static_cast<int>(r.first);
            pr.num_chars = r.count;
            pr.chardata_for_range = packed.data() + at;
            at += r.count;
            ranges.push_back(pr);
        }
        const int ok = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges.data(),
                                            static_cast<int>(ranges.size()));
        stbtt_PackEnd(&pc);
        // Not everything fitted, so the next attempt doubles the side and overwrites the packed
        // data.
        if (!ok) continue;

        // The atlas is white with coverage in alpha, so a shader that multiplies by the text
        // colour tints it directly.
        font.atlas_ = Image(side, side, {255, 255, 255, 0});
        auto& px = font.atlas_.Pixels();
        for (std::size_t i = 0; i < coverage.size(); ++i) px[i * 4 + 3] = coverage[i];
        at = 0;
        for (const Range& r : kRanges) {
            for (int k = 0; k < r.count; ++k) {
                const char32_t cp = r.first + static_cast<char32_t>(k);
                // Index 0 means the font lacks the character. Leaving it out lets Find fall back
                // to '?', while the space is kept for its advance.
                if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0 && cp != ' ') {
                    continue;
                }
                const stbtt_packedchar& pcd = packed[static_cast<std::size_t>(at + k)];
                const float inv = 1.0f / static_cast<float>(side);
                font.glyphs_[cp] =
                    Glyph{pcd.xoff,     pcd.yoff,     pcd.xoff2,    pcd.yoff2,   pcd.x0 * inv,
                          pcd.y0 * inv, pcd.x1 * inv, pcd.y1 * inv, pcd.xadvance};
            }
            at += r.count;
        }
        return R::Success(std::move(font));
    }
    return R::Failure("font '" + name + "': glyphs do not fit in an atlas at this size");
}

const Font::Glyph* Font::Find(char32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return &it->second;
    // Null is returned only when the font has no '?' either, and callers then skip the character.
    it = glyphs_.find(U'?');
    return it != glyphs_.end() ? &it->second : nullptr;
}

// Adds up advances without kerning. A line break has no glyph and would count as '?', so pass one
// line at a time.
float Font::MeasureWidth(std::string_view utf8) const {
    float width = 0.0f;
    for (char32_t cp : DecodeUtf8(utf8)) {
        if (const Glyph* g = Find(cp)) width += g->advance;
    }
    return width;
}

std::vector<GlyphQuad> Font::Layout(std::string_view utf8, glm::vec2 origin) const {
    std::vector<GlyphQuad> quads;
    glm::vec2 pen = origin;
    for (char32_t cp : DecodeUtf8(utf8)) {
        const Glyph* g = Find(cp);
        if (!g) continue;
        // Glyphs without area, such as the space, add no quad but still move the pen.
        if (g->x1 > g->x0 && g->y1 > g->y0) {
            GlyphQuad q;
            // Offsets are relative to the baseline and negative above it: a pen at y = 20 and y0 =
            // -14 put the top at 6.
            q.min = {pen.x + g->x0, pen.y + g->y0};
            q.max = {pen.x + g->x1, pen.y + g->y1};
            // The atlas image is stored top row first and flipped on upload.
            q.uvMin = {g->s0, 1.0f - g->t0};
            q.uvMax = {g->s1, 1.0f - g->t1};
            quads.push_back(q);
        }
        pen.x += g->advance;
    }
    return quads;
}

}  // namespace engine
