#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas/Graphic.h"
#include "engine/imgui/GuiTypes.h"  // TextAnchor, shared with the immediate GUI

namespace engine {

class Font;

// Lines of text laid out in the rectangle. `font` is a font file under the assets folder;
// empty means the engine's default font. Line breaks start new lines; with `wrap` a line wider
// than the rectangle breaks at spaces (inside a word only when the word alone is too wide).
// With `shrinkToFit` the font steps down, no lower than `minFontSize`, until the text fits.
class Text : public Graphic {
  public:
    static void Describe(TypeBuilder<Text>& t);

    std::string text;
    std::string font;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::kUpperLeft;
    float lineSpacing = 1.0f;
    bool wrap = true;
    bool shrinkToFit = false;
    int minFontSize = 10;

    // The text's glyphs (white, coverage in the atlas) or nothing when no font loads.
    void PopulateMesh(Mesh& mesh) const override;
    std::shared_ptr<const Texture> MainTexture() const override;
    std::shared_ptr<const Font> GetFont() const;
    // Width of the widest line and the height of all lines, in units of the rectangle.
    Vec2 PreferredSize() const;
    // The lines as drawn in the rectangle, after wrapping, at DrawnFontSize().
    std::vector<std::string> DrawnLines() const;
    // fontSize, or the smaller size that shrinkToFit chose.
    int DrawnFontSize() const;

    // `text` broken into lines no wider than `width` (explicit line breaks kept).
    static std::vector<std::string> Wrap(const Font& font, std::string_view text, float width);

  private:
    struct Fit {
        std::string text;
        float width = -1.0f, height = -1.0f;
        int fontSize = 0, minFontSize = 0;
        bool wrap = false;
        float lineSpacing = 0.0f;
        int size = 0;
    };
    std::vector<std::string> LinesFor(const Font& font, float width) const;
    bool Fits(const Font& font, float width, float height) const;
    mutable Fit fit_;
};

}  // namespace engine
