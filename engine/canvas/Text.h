#pragma once

#include <memory>
#include <string>

#include "engine/canvas/Graphic.h"
#include "engine/imgui/GuiTypes.h"  // TextAnchor, shared with the immediate GUI

namespace engine {

class Font;

// Lines of text laid out in the rectangle. `font` is a font file under the assets folder;
// empty means the engine's default font. Line breaks start new lines; nothing wraps.
class Text : public Graphic {
  public:
    static void Describe(TypeBuilder<Text>& t);

    std::string text;
    std::string font;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::kUpperLeft;
    float lineSpacing = 1.0f;

    // The text's glyphs (white, coverage in the atlas) or nothing when no font loads.
    void PopulateMesh(Mesh& mesh) const override;
    std::shared_ptr<const Texture> MainTexture() const override;
    std::shared_ptr<const Font> GetFont() const;
    // Width of the widest line and the height of all lines, in units of the rectangle.
    Vec2 PreferredSize() const;
};

}  // namespace engine
