#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/Image.h"

namespace engine {

// One glyph's rectangle, in pixels with y growing downwards (origin at the pen's start on
// the baseline), and its place in the atlas texture, v up as for Texture.
struct GlyphQuad {
    glm::vec2 min{0.0f};    // top-left
    glm::vec2 max{0.0f};    // bottom-right
    glm::vec2 uvMin{0.0f};  // uv at the top-left corner
    glm::vec2 uvMax{0.0f};  // uv at the bottom-right corner
};

// A TrueType font baked at one pixel height into an atlas (white, coverage in alpha) holding
// Basic Latin, Latin-1 and Cyrillic. Text is UTF-8; characters without a glyph show as '?'.
// CPU only: upload Atlas() with Texture::FromImage to draw.
class Font {
  public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    static Result<Font> Load(const std::string& path, float pixelHeight);
    static Result<Font> FromMemory(std::vector<std::uint8_t> ttf, float pixelHeight,
                                   const std::string& name = "font");

    float PixelHeight() const { return pixelHeight_; }
    float Ascent() const { return ascent_; }    // above the baseline, positive
    float Descent() const { return descent_; }  // below the baseline, positive
    float LineHeight() const { return lineHeight_; }
    const Image& Atlas() const { return atlas_; }

    // Advance width of one line of text in pixels (line breaks are not interpreted here).
    float MeasureWidth(std::string_view utf8) const;
    // Quads for one line of text starting at `origin` (pen position on the baseline).
    std::vector<GlyphQuad> Layout(std::string_view utf8, glm::vec2 origin = {0, 0}) const;
    bool HasGlyph(char32_t codepoint) const { return glyphs_.count(codepoint) != 0; }

    static std::vector<char32_t> DecodeUtf8(std::string_view utf8);

  private:
    struct Glyph {
        float x0, y0, x1, y1;  // box relative to the pen, y down
        float s0, t0, s1, t1;  // atlas coordinates, t down
        float advance;
    };
    const Glyph* Find(char32_t codepoint) const;

    float pixelHeight_ = 0.0f;
    float ascent_ = 0.0f;
    float descent_ = 0.0f;
    float lineHeight_ = 0.0f;
    Image atlas_;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace engine
