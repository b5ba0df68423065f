/*
 * Blends a material's colour and draws a turned full-screen picture from two values, `t` and
 * `texT`, that the track classes write from outside. OnFirstRun tints once whatever `t` is. After
 * that OnGui re-tints, and draws the picture, only while the matching value is above 0.01.
 */
#include "baked/GameDisplayScript.h"

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeBuilder.h"
#include "engine/imgui/Gui.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace baked {

void GameDisplayScript::Describe(engine::TypeBuilder<GameDisplayScript>& b) {
    b.Field("mat", &GameDisplayScript::mat);
    b.Field("color1", &GameDisplayScript::color1);
    b.Field("color2", &GameDisplayScript::color2);
    b.Field("t", &GameDisplayScript::t);
    b.Field("calibratingTex", &GameDisplayScript::calibratingTex);
    b.Field("texT", &GameDisplayScript::texT);
}

void GameDisplayScript::TintUpdate() {
    if (mat) mat->SetColor(engine::Material::kColor, engine::Math::Lerp(color1, color2, t));
}

void GameDisplayScript::OnFirstRun() { TintUpdate(); }

void GameDisplayScript::OnGui() {
    // At or below the threshold the material keeps the last tint it was given.
    if (t > kDrawThreshold) TintUpdate();
    if (texT > kDrawThreshold) {
        engine::Runtime& rt = GetRuntime();
        engine::Gui& gui = rt.Get<engine::Gui>();
        const float w = static_cast<float>(rt.GetScreen().width);
        const float h = static_cast<float>(rt.GetScreen().height);
        // Colour and matrix both go back, so later GUI drawers in the pass are not rotated.
        engine::Gui::StateScope keep(gui);
        gui.color = engine::Color(1.0f, 1.0f, 1.0f, texT);
        gui.RotateAroundPivot(90.0f, {0.0f, 0.0f});
        // The negative sizes undo the turn: with w = 1920 and h = 1080 the corners (1080, 0) and
        // (0, -1920), turned by (x, y) to (-y, x), become (0, 1080) and (1920, 0), the whole
        // screen.
        gui.DrawTexture(engine::GuiRect(h, 0.0f, -h, -w), calibratingTex,
                        engine::ScaleMode::kScaleAndCrop);
    }
}

}  // namespace baked
