/*
 * Records immediate-mode GUI calls as draw commands and answers button clicks while doing so.
 * BeginPass clears the pending list and reads the mouse; drawing calls then append commands that
 * carry the matrix and tint of that moment, and EndPass publishes the list as the finished one.
 * Drawing calls first go through EnsurePass, so outside a pass they warn and draw nothing. A click
 * is tested against the matrix in force at the button's call, so code must set the matrix before
 * calling Button. Text layout and drawing share one font cache keyed by size.
 */
#include "engine/imgui/Gui.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/imgui/GuiRenderer.h"
#include "engine/input/Input.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace engine {

GuiSkin GuiSkin::Default() {
    GuiSkin skin;
    skin.label.alignment = TextAnchor::kUpperLeft;
    skin.label.padding = {2.0f, 2.0f, 1.0f, 2.0f};
    skin.label.wordWrap = true;
    skin.button.alignment = TextAnchor::kMiddleCenter;
    skin.button.background = {0.25f, 0.25f, 0.25f, 0.85f};
    skin.button.padding = {6.0f, 6.0f, 3.0f, 3.0f};
    skin.box.alignment = TextAnchor::kUpperCenter;
    skin.box.background = {0.0f, 0.0f, 0.0f, 0.5f};
    skin.box.padding = {4.0f, 4.0f, 4.0f, 4.0f};
    skin.box.wordWrap = true;
    return skin;
}

Gui::Gui(Runtime& runtime) : runtime_(runtime), renderer_(std::make_unique<GuiRenderer>(*this)) {
    beginHook_ = runtime_.AddFrameHook(FramePhase::GuiBegin, [this] { BeginPass(); });
    endHook_ = runtime_.AddFrameHook(FramePhase::GuiEnd, [this] { EndPass(); });
    // Each component's GUI code starts from the default colour, matrix and skin.
    runtime_.SetGuiPrelude([this] { ResetState(); });
    // The render system gets a raw pointer while this object keeps ownership, so the destructor
    // has to deregister the renderer before it is freed.
    runtime_.Get<RenderSystem>().AddDrawSource(renderer_.get(), DrawStage::kOverlay);
    // First used from inside a frame (in OnGui): this frame's pass began without us.
    if (runtime_.InFrame()) lateStartFrame_ = runtime_.GetTime().frameCount;
}

// Tells whether drawing is allowed now. When this object was created in the middle of a frame, the
// first drawing call of that same frame opens the pass itself; the marker is then cleared, so this
// happens once.
bool Gui::EnsurePass() {
    if (inPass_) return true;
    if (lateStartFrame_ >= 0 && lateStartFrame_ == runtime_.GetTime().frameCount) {
        lateStartFrame_ = -1;
        BeginPass();
        return true;
    }
    return false;
}

// The hooks and the prelude capture this, so they are removed before any member goes. The render
// system is looked up with Find and checked for null, because it may no longer be there at this
// point.
Gui::~Gui() {
    runtime_.RemoveFrameHook(beginHook_);
    runtime_.RemoveFrameHook(endHook_);
    runtime_.SetGuiPrelude(nullptr);
    if (auto* render = runtime_.Find<RenderSystem>()) render->RemoveDrawSource(renderer_.get());
}

Gui::StateScope::StateScope(Gui& gui)
    : gui_(gui), color_(gui.color), matrix_(gui.matrix), skin_(gui.skin) {}

// Nested scopes unwind in reverse order, so each one puts back what it found on entry.
Gui::StateScope::~StateScope() {
    gui_.color = color_;
    gui_.matrix = matrix_;
    gui_.skin = skin_;
}

void Gui::ResetState() {
    color = glm::vec4(1.0f);
    matrix = glm::mat4(1.0f);
    skin = GuiSkin::Default();
}

void Gui::WarnOnce(std::string_view text) {
    // Matches on the whole text, so a call repeated every frame logs once while a different
    // message still gets through.
    if (std::find(warned_.begin(), warned_.end(), text) != warned_.end()) return;
    warned_.emplace_back(text);
    runtime_.GetLog().Warning(text);
}

// Flips y against the screen height: on a screen 600 pixels high, y = 0 at the bottom becomes 600
// and y = 590 becomes 10.
glm::vec2 Gui::ScreenToGui(glm::vec2 bottomLeftPixels) const {
    return {bottomLeftPixels.x,
            static_cast<float>(runtime_.GetScreen().height) - bottomLeftPixels.y};
}

bool Gui::ToGui(glm::vec2 screen, glm::vec2& gui) const {
    // The GUI matrix is a 2D transform: its x/y rows and the translation column.
    glm::mat3 m(glm::vec3(matrix[0][0], matrix[0][1], 0.0f),
                glm::vec3(matrix[1][0], matrix[1][1], 0.0f),
                glm::vec3(matrix[3][0], matrix[3][1], 1.0f));
    float det = glm::determinant(m);
    // A matrix that flattens the GUI, such as a scale of zero, has no inverse; returning false
    // then means no button can be hit through it.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
    glm::vec3 p = glm::inverse(m) * glm::vec3(screen, 1.0f);
    gui = {p.x, p.y};
    return std::isfinite(gui.x) && std::isfinite(gui.y);
}

void Gui::BeginPass() {
    ResetState();
    pending_.clear();
    inPass_ = true;
    releaseTaken_ = false;
    releaseThisPass_ = false;
    const Input& input = runtime_.Get<Input>();
    glm::vec2 point = ScreenToGui(input.mousePosition());
    if (input.GetMouseButtonDown(0)) {
        // The press point outlives this pass, since the release normally comes some frames later.
        // It stays in screen pixels so that each button can map it through its own matrix.
        pressActive_ = true;
        pressPoint_ = point;
    } else if (input.GetMouseButtonUp(0)) {
        // A release counts only if its press was tracked here, so a button held down since before
        // the GUI existed does not click anything.
        releaseThisPass_ = pressActive_;
        releasePoint_ = point;
        pressActive_ = false;
    }
}

void Gui::EndPass() {
    // After the swap the finished list holds the whole pass, and it stays unchanged until the next
    // pass ends.
    finished_.swap(pending_);
    pending_.clear();
    inPass_ = false;
}

bool Gui::HitButton(const GuiRect& rect) {
    if (!releaseThisPass_ || releaseTaken_) return false;
    glm::vec2 down, up;
    // Both points go through the current matrix, not the one in force when the press happened, so
    // a button that moved in between is tested at its present place.
    if (!ToGui(pressPoint_, down) || !ToGui(releasePoint_, up)) return false;
    if (!rect.Contains(down) || !rect.Contains(up)) return false;
    // Set only on a match, so a button that misses leaves the release for those drawn after it.
    releaseTaken_ = true;
    return true;
}

// Fitting shrinks the quad and keeps the full uv; the last two branches keep the quad and crop the
// uv. For a 200 x 100 rectangle and a square picture, fitting gives a centred 100 x 100 quad,
// while cropping keeps 200 x 100 and shows v from 0.25 to 0.75.
Gui::Placement Gui::PlaceImage(const GuiRect& rect, float imageAspect, ScaleMode mode) {
    Placement out;
    out.rect = rect;
    float aw = std::fabs(rect.width), ah = std::fabs(rect.height);
    // Without a usable aspect or area the picture is stretched. The negated comparison also
    // catches NaN.
    if (mode == ScaleMode::kStretchToFill || !(imageAspect > 0.0f) || !std::isfinite(imageAspect) ||
        aw <= 0.0f || ah <= 0.0f)
        return out;
    float rectAspect = aw / ah;
    // Sizes are worked out from absolute values, and the signs are put back at the end so that a
    // mirrored rectangle keeps its direction around the same centre.
    float sx = rect.width < 0.0f ? -1.0f : 1.0f;
    float sy = rect.height < 0.0f ? -1.0f : 1.0f;
    if (mode == ScaleMode::kScaleToFit) {
        float fw = aw, fh = ah;
        if (imageAspect > rectAspect)
            fh = aw / imageAspect;
        else
            fw = ah * imageAspect;
        float cx = rect.x + rect.width * 0.5f, cy = rect.y + rect.height * 0.5f;
        out.rect = GuiRect(cx - sx * fw * 0.5f, cy - sy * fh * 0.5f, sx * fw, sy * fh);
    } else if (imageAspect > rectAspect) {
        // A picture wider than the rectangle loses its sides: aspect 4 in a rectangle of aspect 2
        // gives uw = 0.5, so u runs from 0.25 to 0.75.
        float uw = rectAspect / imageAspect;
        out.uv = {(1.0f - uw) * 0.5f, 0.0f, (1.0f + uw) * 0.5f, 1.0f};
    } else {
        float vh = imageAspect / rectAspect;
        out.uv = {0.0f, (1.0f - vh) * 0.5f, 1.0f, (1.0f + vh) * 0.5f};
    }
    return out;
}

const Font* Gui::FontFor(int fontSize) {
    if (fontSize <= 0) fontSize = defaultFontSize > 0 ? defaultFontSize : 16;
    auto it = fonts_.find(fontSize);
    if (it != fonts_.end()) return it->second.get();
    // One failed load stops further attempts for every size, which avoids retrying the file on
    // each call; sizes loaded earlier are still served from the cache above.
    if (fontFailed_) return nullptr;
    auto loaded = Font::Load(Font::kDefaultPath, static_cast<float>(fontSize));
    if (!loaded) {
        fontFailed_ = true;
        WarnOnce("Gui: no font (" + loaded.Error() + "); text is measured roughly and not drawn");
        return nullptr;
    }
    auto font = std::make_unique<Font>(loaded.TakeValue());
    const Font* raw = font.get();
    fonts_.emplace(fontSize, std::move(font));
    return raw;
}

float Gui::MeasureText(std::string_view line, int fontSize) {
    if (const Font* font = FontFor(fontSize)) return font->MeasureWidth(line);
    int size = fontSize > 0 ? fontSize : defaultFontSize;
    // Without a font each code point counts as half the font size, so four characters at size 16
    // measure 32.
    return static_cast<float>(Font::DecodeUtf8(line).size()) * size * 0.5f;
}

float Gui::LineHeight(int fontSize) {
    if (const Font* font = FontFor(fontSize)) return font->LineHeight();
    return static_cast<float>(fontSize > 0 ? fontSize : defaultFontSize) * 1.2f;
}

std::vector<GuiTextLine> Gui::LayoutText(const GuiRect& rect, std::string_view text,
                                         const GuiStyle& style, float* lineHeightOut) {
    int size = style.fontSize > 0 ? style.fontSize : defaultFontSize;
    float lh = LineHeight(size);
    if (lineHeightOut) *lineHeightOut = lh;
    float left = rect.xMin() + style.padding.left;
    float top = rect.yMin() + style.padding.top;
    float innerW = std::max(0.0f, rect.xMax() - style.padding.right - left);
    float innerH = std::max(0.0f, rect.yMax() - style.padding.bottom - top);

    std::vector<GuiTextLine> lines;
    size_t start = 0;
    // The <= lets empty text, or text ending in a newline, still produce an empty last line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view paragraph = text.substr(start, end - start);
        // With no inner width there is nothing to wrap to, so the paragraph stays on one line.
        if (!style.wordWrap || innerW <= 0.0f) {
            lines.push_back({std::string(paragraph), {}, MeasureText(paragraph, size)});
        } else {
            // Greedy by words; a word wider than the box keeps a line of its own.
            std::string current;
            size_t i = 0;
            bool any = false;
            while (i <= paragraph.size()) {
                size_t space = paragraph.find(' ', i);
                if (space == std::string_view::npos) space = paragraph.size();
                std::string_view word = paragraph.substr(i, space - i);
                std::string candidate =
                    current.empty() ? std::string(word) : current + " " + std::string(word);
                // The check for an empty line stops an overlong first word from pushing a blank
                // line ahead of itself. With room for 50, words of 30 and 30 go on separate lines.
                if (!current.empty() && MeasureText(candidate, size) > innerW) {
                    lines.push_back({current, {}, MeasureText(current, size)});
                    current = std::string(word);
                } else {
                    current = std::move(candidate);
                }
                any = true;
                i = space + 1;
            }
            if (any) lines.push_back({current, {}, MeasureText(current, size)});
        }
        start = end + 1;
    }

    float total = lh * static_cast<float>(lines.size());
    // Relies on the anchor values running row by row, three to a row: column 0 to 2 is left,
    // centre, right and row 0 to 2 is upper, middle, lower.
    int column = static_cast<int>(style.alignment) % 3;
    int row = static_cast<int>(style.alignment) / 3;
    float y = top;
    // Text taller than the box makes the difference negative, so a middle-aligned block spills out
    // equally above and below.
    if (row == 1) y = top + (innerH - total) * 0.5f;
    if (row == 2) y = top + innerH - total;
    for (GuiTextLine& line : lines) {
        float x = left;
        if (column == 1) x = left + (innerW - line.width) * 0.5f;
        if (column == 2) x = left + innerW - line.width;
        line.topLeft = {x, y};
        y += lh;
    }
    return lines;
}

// Takes the colour as final; callers multiply in the GUI tint themselves.
void Gui::AddSolid(const GuiRect& rect, glm::vec4 colour) {
    GuiDrawCommand c;
    c.kind = GuiDrawCommand::Kind::kSolid;
    c.matrix = matrix;
    c.color = colour;
    c.rect = rect;
    pending_.push_back(std::move(c));
}

void Gui::AddText(const GuiRect& rect, std::string_view text, const GuiStyle& style) {
    // Empty text records no command, although LayoutText would return one empty line for it.
    if (text.empty()) return;
    GuiDrawCommand c;
    c.kind = GuiDrawCommand::Kind::kText;
    c.matrix = matrix;
    c.color = color * style.textColor;
    c.rect = rect;
    c.fontSize = style.fontSize > 0 ? style.fontSize : defaultFontSize;
    c.lines = LayoutText(rect, text, style, &c.lineHeight);
    pending_.push_back(std::move(c));
}

void Gui::AddImageContent(const GuiRect& rect, const std::shared_ptr<const Texture>& image,
                          const GuiStyle& style) {
    if (!image || image->Width() <= 0 || image->Height() <= 0) return;
    float left = rect.xMin() + style.padding.left;
    float top = rect.yMin() + style.padding.top;
    float innerW = std::max(0.0f, rect.xMax() - style.padding.right - left);
    float innerH = std::max(0.0f, rect.yMax() - style.padding.bottom - top);
    // Content pictures shrink to fit the box but are never enlarged.
    float tw = static_cast<float>(image->Width()), th = static_cast<float>(image->Height());
    // A 200 x 100 picture in an inner area of 100 x 100 gets min(1, 0.5, 1) = 0.5 and is drawn at
    // 100 x 50.
    float scale = std::min({1.0f, innerW / tw, innerH / th});
    float w = tw * scale, h = th * scale;
    int column = static_cast<int>(style.alignment) % 3;
    int row = static_cast<int>(style.alignment) / 3;
    // The column index times one half gives the share of free space on the left: none, half or all
    // of it.
    float x = left + (innerW - w) * 0.5f * static_cast<float>(column);
    float y = top + (innerH - h) * 0.5f * static_cast<float>(row);
    GuiDrawCommand c;
    c.kind = GuiDrawCommand::Kind::kTexture;
    c.matrix = matrix;
    c.color = color;
    c.rect = GuiRect(x, y, w, h);
    c.texture = image;
    pending_.push_back(std::move(c));
}

void Gui::DrawTexture(const GuiRect& rect, const std::shared_ptr<const Texture>& texture,
                      ScaleMode mode, float imageAspect) {
    if (!EnsurePass()) return WarnOnce("Gui.DrawTexture called outside the GUI pass; ignored");
    if (!texture) return WarnOnce("Gui.DrawTexture: no texture given; nothing drawn");
    // Zero, negative and NaN aspects all fall back to the texture's own.
    if (!(imageAspect > 0.0f))
        imageAspect = texture->Height() > 0 ? static_cast<float>(texture->Width()) /
                                                  static_cast<float>(texture->Height())
                                            : 1.0f;
    Placement p = PlaceImage(rect, imageAspect, mode);
    GuiDrawCommand c;
    c.kind = GuiDrawCommand::Kind::kTexture;
    c.matrix = matrix;
    c.color = color;
    c.rect = p.rect;
    c.uv = p.uv;
    c.texture = texture;
    pending_.push_back(std::move(c));
}

bool Gui::Button(const GuiRect& rect, std::string_view text) {
    return Button(rect, text, skin.button);
}

bool Gui::Button(const GuiRect& rect, std::string_view text, const GuiStyle& style) {
    if (!EnsurePass()) {
        WarnOnce("Gui.Button called outside the GUI pass; ignored");
        return false;
    }
    // The background is recorded before the content to keep it underneath. A fully transparent one
    // adds no command, yet the button can still be pressed.
    if (style.background.a > 0.0f) AddSolid(rect, color * style.background);
    AddText(rect, text, style);
    return HitButton(rect);
}

bool Gui::Button(const GuiRect& rect, const std::shared_ptr<const Texture>& image) {
    return Button(rect, image, skin.button);
}

bool Gui::Button(const GuiRect& rect, const std::shared_ptr<const Texture>& image,
                 const GuiStyle& style) {
    if (!EnsurePass()) {
        WarnOnce("Gui.Button called outside the GUI pass; ignored");
        return false;
    }
    if (style.background.a > 0.0f) AddSolid(rect, color * style.background);
    // A missing picture only leaves the content out; the hit test below still runs.
    AddImageContent(rect, image, style);
    return HitButton(rect);
}

void Gui::Label(const GuiRect& rect, std::string_view text) { Label(rect, text, skin.label); }

void Gui::Label(const GuiRect& rect, std::string_view text, const GuiStyle& style) {
    if (!EnsurePass()) return WarnOnce("Gui.Label called outside the GUI pass; ignored");
    if (style.background.a > 0.0f) AddSolid(rect, color * style.background);
    AddText(rect, text, style);
}

void Gui::Box(const GuiRect& rect, std::string_view text) {
    if (!EnsurePass()) return WarnOnce("Gui.Box called outside the GUI pass; ignored");
    if (skin.box.background.a > 0.0f) AddSolid(rect, color * skin.box.background);
    AddText(rect, text, skin.box);
}

// Reads right to left: move the pivot to the origin, rotate, move it back. Multiplying on the left
// of the current matrix makes the pivot a point on the screen, not one in already transformed GUI
// coordinates.
void Gui::RotateAroundPivot(float degrees, glm::vec2 pivot) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(pivot, 0.0f));
    m = glm::rotate(m, glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f));
    m = glm::translate(m, glm::vec3(-pivot, 0.0f));
    matrix = m * matrix;
}

void Gui::ScaleAroundPivot(glm::vec2 scale, glm::vec2 pivot) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(pivot, 0.0f));
    m = glm::scale(m, glm::vec3(scale, 1.0f));
    m = glm::translate(m, glm::vec3(-pivot, 0.0f));
    // Scaling by 2 about (100, 100) takes the screen point (110, 100) to (120, 100) and leaves the
    // pivot in place. Repeated calls accumulate until the state is reset or restored.
    matrix = m * matrix;
}

}  // namespace engine
