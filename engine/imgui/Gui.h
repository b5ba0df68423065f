#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/imgui/GuiDrawCommand.h"
#include "engine/imgui/GuiTypes.h"

namespace engine {

class Runtime;
class Texture;
class Font;
class GuiRenderer;

// The immediate-mode GUI, used from OnGui. Coordinates are screen pixels, origin top-left,
// y down; `matrix` takes GUI coordinates to that screen frame and `color` tints what is
// drawn. Each GUI pass records draw commands that the renderer draws over the screen.
//
// Button: true in the frame the primary mouse button (or, on a phone, the finger) is
// released, when both the place it went down and the place it came up lie inside the
// button as drawn through the matrix at the call (so a rotated button is pressed at its
// rotated place). At most one button takes a release: the first one drawn that matches.
//
// colour, matrix and skin return to their defaults before each component's GUI code runs;
// code that changes them and wants them back within its own drawing uses a StateScope.
class Gui {
  public:
    explicit Gui(Runtime& runtime);
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    glm::vec4 color{1.0f};
    glm::mat4 matrix{1.0f};
    GuiSkin skin = GuiSkin::Default();
    int defaultFontSize = 16;

    // imageAspect 0: the texture's own width / height (1 without a texture size).
    void DrawTexture(const GuiRect& rect, const std::shared_ptr<const Texture>& texture,
                     ScaleMode mode = ScaleMode::kStretchToFill, float imageAspect = 0.0f);
    bool Button(const GuiRect& rect, std::string_view text);
    bool Button(const GuiRect& rect, std::string_view text, const GuiStyle& style);
    bool Button(const GuiRect& rect, const std::shared_ptr<const Texture>& image);
    bool Button(const GuiRect& rect, const std::shared_ptr<const Texture>& image,
                const GuiStyle& style);
    void Label(const GuiRect& rect, std::string_view text);
    void Label(const GuiRect& rect, std::string_view text, const GuiStyle& style);
    void Box(const GuiRect& rect, std::string_view text = {});

    // matrix = rotation by `degrees` (clockwise on screen) about the screen point `pivot`,
    // applied after the current matrix.
    void RotateAroundPivot(float degrees, glm::vec2 pivot);
    void ScaleAroundPivot(glm::vec2 scale, glm::vec2 pivot);

    // Saves colour, matrix and skin; puts them back when it goes.
    class StateScope {
      public:
        explicit StateScope(Gui& gui);
        ~StateScope();
        StateScope(const StateScope&) = delete;
        StateScope& operator=(const StateScope&) = delete;

      private:
        Gui& gui_;
        glm::vec4 color_;
        glm::mat4 matrix_;
        GuiSkin skin_;
    };
    void ResetState();

    // Where a scale mode puts a picture of the given aspect (width / height) in `rect`: the
    // quad to draw and its uv (u0, v0, u1, v1; v up). Mirrored rectangles stay mirrored.
    struct Placement {
        GuiRect rect;
        glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
    };
    static Placement PlaceImage(const GuiRect& rect, float imageAspect, ScaleMode mode);
    // Lines of `text` placed in `rect` by the style's alignment, padding and wrapping.
    std::vector<GuiTextLine> LayoutText(const GuiRect& rect, std::string_view text,
                                        const GuiStyle& style, float* lineHeight = nullptr);
    float MeasureText(std::string_view line, int fontSize);
    float LineHeight(int fontSize);
    // The font used for a size (null when no font file could be read).
    const Font* FontFor(int fontSize);

    // A screen point from Input (origin bottom-left) in the GUI's screen frame.
    glm::vec2 ScreenToGui(glm::vec2 bottomLeftPixels) const;

    // The commands of the pass in progress, and of the last finished pass.
    const std::vector<GuiDrawCommand>& PendingCommands() const { return pending_; }
    const std::vector<GuiDrawCommand>& Commands() const { return finished_; }
    bool InPass() const { return inPass_; }

    // The pass boundaries; the runtime calls them through its frame hooks.
    void BeginPass();
    void EndPass();

  private:
    bool EnsurePass();
    bool HitButton(const GuiRect& rect);
    void AddSolid(const GuiRect& rect, glm::vec4 colour);
    void AddText(const GuiRect& rect, std::string_view text, const GuiStyle& style);
    void AddImageContent(const GuiRect& rect, const std::shared_ptr<const Texture>& image,
                         const GuiStyle& style);
    bool ToGui(glm::vec2 screen, glm::vec2& gui) const;
    void WarnOnce(std::string_view text);

    Runtime& runtime_;
    std::vector<GuiDrawCommand> pending_;
    std::vector<GuiDrawCommand> finished_;
    bool inPass_ = false;
    // The press being tracked, in the screen's top-left frame.
    bool pressActive_ = false;
    glm::vec2 pressPoint_{0.0f};
    bool releaseThisPass_ = false;
    glm::vec2 releasePoint_{0.0f};
    bool releaseTaken_ = false;
    std::map<int, std::unique_ptr<Font>> fonts_;
    bool fontFailed_ = false;
    std::vector<std::string> warned_;
    std::unique_ptr<GuiRenderer> renderer_;
    int beginHook_ = 0;
    int endHook_ = 0;
    int64_t lateStartFrame_ = -1;
};

}  // namespace engine
