#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

// A rectangle of the immediate GUI: pixels, origin top-left, y down. A negative width or
// height mirrors what is drawn in it.
struct GuiRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    GuiRect() = default;
    GuiRect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

    float xMin() const { return width < 0.0f ? x + width : x; }
    float xMax() const { return width < 0.0f ? x : x + width; }
    float yMin() const { return height < 0.0f ? y + height : y; }
    float yMax() const { return height < 0.0f ? y : y + height; }
    // Edges included on the low side, excluded on the high side.
    bool Contains(glm::vec2 p) const {
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    bool operator==(const GuiRect&) const = default;
};

enum class ScaleMode { kStretchToFill, kScaleAndCrop, kScaleToFit };

enum class TextAnchor {
    kUpperLeft,
    kUpperCenter,
    kUpperRight,
    kMiddleLeft,
    kMiddleCenter,
    kMiddleRight,
    kLowerLeft,
    kLowerCenter,
    kLowerRight
};

struct GuiPadding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// How a control looks. `background` alpha 0 draws no box.
struct GuiStyle {
    TextAnchor alignment = TextAnchor::kUpperLeft;
    int fontSize = 0;  // 0: the GUI's default size
    glm::vec4 textColor{1.0f};
    glm::vec4 background{0.0f};
    GuiPadding padding;
    bool wordWrap = false;
};

// The styles the GUI draws its controls with; change them between calls.
struct GuiSkin {
    GuiStyle label;
    GuiStyle button;
    GuiStyle box;

    static GuiSkin Default();
};

}  // namespace engine
