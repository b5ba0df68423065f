#pragma once

#include <glm/mat4x4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/imgui/GuiTypes.h"

namespace engine {

class Texture;

// One line of a label, placed: top-left corner of the line box in GUI pixels.
struct GuiTextLine {
    std::string text;
    glm::vec2 topLeft{0.0f};
    float width = 0.0f;
};

// One thing the GUI pass drew, kept for the renderer (and for tests). Everything is in GUI
// space; `matrix` (the GUI matrix at the call) takes it to the screen's top-left pixel frame.
struct GuiDrawCommand {
    enum class Kind { kTexture, kSolid, kText };

    Kind kind = Kind::kSolid;
    glm::mat4 matrix{1.0f};
    glm::vec4 color{1.0f};
    // kTexture / kSolid: the quad; corner (x, y) gets uv (uv.x, uv.w), corner (x + width,
    // y + height) gets (uv.z, uv.y): v runs up the picture as for Texture.
    GuiRect rect;
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
    std::shared_ptr<const Texture> texture;
    // kText.
    std::vector<GuiTextLine> lines;
    int fontSize = 0;
    float lineHeight = 0.0f;
};

}  // namespace engine
