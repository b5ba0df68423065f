/*
 * Turns the GUI's recorded commands into textured quads, in the order the command list gives them.
 * Each command's matrix is applied on the CPU, so the corners are already in pixels when they
 * reach the camera view and need only a pixel projection with identity view and model matrices.
 * Solid fills share one white texture and take their look from the vertex colour, while text uses
 * one atlas texture per font, made on first use and kept afterwards.
 */
#include "engine/imgui/GuiRenderer.h"

#include <glm/vec4.hpp>
#include <iterator>
#include <vector>

#include "engine/imgui/Gui.h"
#include "engine/render/CameraView.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"

namespace engine {

GuiRenderer::GuiRenderer(Gui& gui) : gui_(gui), material_("ui") {
    material_.SetBlendMode(Material::BlendMode::kAlpha);
}

GuiRenderer::~GuiRenderer() = default;

const Texture* GuiRenderer::AtlasFor(const Font* font) {
    // A failed conversion is not stored, so the next text command in this font tries again. A
    // stored texture lives as long as the renderer.
    auto it = atlases_.find(font);
    if (it != atlases_.end()) return it->second.get();
    auto made = Texture::FromImage(font->Atlas());
    if (!made) return nullptr;
    auto texture = std::make_unique<Texture>(made.TakeValue());
    const Texture* raw = texture.get();
    atlases_.emplace(font, std::move(texture));
    return raw;
}

void GuiRenderer::Draw(const CameraView& view) {
    const auto& commands = gui_.Commands();
    if (commands.empty() || !view.HasGpu() || gpuFailed_) return;
    if (!white_) {
        auto made = Texture::SolidColour({255, 255, 255, 255});
        if (!made) {
            // The flag is not cleared again, so one failure here ends drawing for this renderer
            // instead of retrying every frame.
            gpuFailed_ = true;
            return;
        }
        white_ = std::make_shared<Texture>(made.TakeValue());
    }
    CameraView pixels = view.WithMatrices(Mat4(1.0f), view.PixelProjection(true));
    QuadVertex quad[4];
    auto corner = [](const glm::mat4& m, float x, float y) {
        glm::vec4 p = m * glm::vec4(x, y, 0.0f, 1.0f);
        return Vec3(p.x, p.y, 0.0f);
    };
    // Corners: bottom-left, top-left, top-right, bottom-right of the picture.
    auto fill = [&](const glm::mat4& m, float x0, float y0, float x1, float y1, glm::vec4 uv,
                    glm::vec4 colour) {
        // With y down, y1 is the lower edge and takes uv.y, the bottom of the picture. A rect at y
        // 10 with height 20 puts this corner at y 30.
        quad[0] = {corner(m, x0, y1), {uv.x, uv.y}, colour};
        quad[1] = {corner(m, x0, y0), {uv.x, uv.w}, colour};
        quad[2] = {corner(m, x1, y0), {uv.z, uv.w}, colour};
        quad[3] = {corner(m, x1, y1), {uv.z, uv.y}, colour};
    };
    for (const GuiDrawCommand& c : commands) {
        switch (c.kind) {
            case GuiDrawCommand::Kind::kSolid:
            case GuiDrawCommand::Kind::kTexture: {
                const Texture* texture =
                    c.kind == GuiDrawCommand::Kind::kSolid ? white_.get() : c.texture.get();
                if (!texture || !texture->Valid()) break;
                fill(c.matrix, c.rect.x, c.rect.y, c.rect.x + c.rect.width,
                     c.rect.y + c.rect.height, c.uv, c.color);
                pixels.DrawQuads(quad, material_, Mat4(1.0f), texture);
                break;
            }
            case GuiDrawCommand::Kind::kText: {
                const Font* font = gui_.FontFor(c.fontSize);
                if (!font) break;
                const Texture* atlas = AtlasFor(font);
                if (!atlas) break;
                std::vector<QuadVertex> glyphs;
                for (const GuiTextLine& line : c.lines) {
                    // The pen sits on the baseline: a line whose top is at 100 in a font with
                    // ascent 12 starts at y 112.
                    glm::vec2 pen = line.topLeft + glm::vec2(0.0f, font->Ascent());
                    for (const GlyphQuad& g : font->Layout(line.text, pen)) {
                        // Glyph uvs grow downward like the pixels, so the two v values are swapped
                        // to fit the bottom-first order that fill expects.
                        fill(c.matrix, g.min.x, g.min.y, g.max.x, g.max.y,
                             {g.uvMin.x, g.uvMax.y, g.uvMax.x, g.uvMin.y}, c.color);
                        glyphs.insert(glyphs.end(), std::begin(quad), std::end(quad));
                    }
                }
                if (!glyphs.empty()) pixels.DrawQuads(glyphs, material_, Mat4(1.0f), atlas);
                break;
            }
        }
    }
}

}  // namespace engine
