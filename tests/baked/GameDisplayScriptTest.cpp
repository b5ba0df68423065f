/*
 * Checks the display script's two effects: a material tint mixed from two colours by t, and a
 * calibration picture drawn over the screen with texT as its opacity. A test sets these fields,
 * runs a frame and reads back the material colour and the list of GUI draw commands. A second
 * component on the same object draws a marker after the script, so its command shows whether the
 * script left the GUI matrix and colour as it found them.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "baked/GameDisplayScript.h"
#include "engine/core/Screen.h"
#include "engine/imgui/Gui.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::GuiDrawCommand;

// Draws a marker after the overlay, to see the GUI state the overlay leaves behind.
class Probe : public engine::Component {
  public:
    std::shared_ptr<const engine::Texture> texture =
        std::make_shared<engine::Texture>(engine::Texture::Detached(4, 4, "probe"));
    // Adds one command per frame, so a frame without the picture has one command and a frame with
    // it has two.
    void OnGui() override {
        GetRuntime().Get<engine::Gui>().DrawTexture(engine::GuiRect(1, 2, 3, 4), texture);
    }
};

class GameDisplayScriptTest : public EngineFixture {
  protected:
    // The script is added before the probe, and the tests rely on that order: the picture is
    // command 0 and the marker command 1. The screen size set here is what the picture must cover.
    void SetUp() override {
        EngineFixture::SetUp();
        rt().GetScreen().width = 1280;
        rt().GetScreen().height = 720;
        auto& o = rt().CreateObject("Main Camera");
        display = &o.AddComponent<baked::GameDisplayScript>();
        display->mat = std::make_shared<engine::Material>("tint");
        display->color1 = {1, 0, 0, 1};
        display->color2 = {0, 0, 1, 0.5f};
        display->calibratingTex = std::make_shared<engine::Texture>(
            engine::Texture::Detached(512, 256, "textures/calibration.png"));
        o.AddComponent<Probe>();
        rt().Get<engine::Gui>();
    }
    const std::vector<GuiDrawCommand>& Commands() { return rt().Get<engine::Gui>().Commands(); }
    baked::GameDisplayScript* display = nullptr;
};

TEST_F(GameDisplayScriptTest, FirstRunTintsByT) {
    display->t = 0.25f;
    rt().RunFrames(1);
    const glm::vec4 c = display->mat->GetColor("_Color");
    // A quarter of the way from color1 to color2: red is 0.75, blue 0.25 and alpha 1 * 0.75 + 0.5
    // * 0.25 = 0.875.
    EXPECT_NEAR(c.r, 0.75f, 1e-6f);
    EXPECT_NEAR(c.b, 0.25f, 1e-6f);
    EXPECT_NEAR(c.a, 0.875f, 1e-6f);
    display->t = 3.0f;  // clamped
    // Called directly, without running a frame. Unclamped, a t of 3 would take red to -2 instead
    // of ending on color2.
    display->TintUpdate();
    EXPECT_EQ(display->mat->GetColor("_Color"), display->color2);
}

TEST_F(GameDisplayScriptTest, ThresholdOfExactlyOneHundredthDrawsNothing) {
    // Gets the first frame over with, so that nothing done just once at the start is taken for a
    // tint in the cases below.
    rt().RunFrames(1);
    // Both colours have a green of 0, so no mix of them can equal this value and any tint is
    // noticed.
    const glm::vec4 sentinel{0.3f, 0.3f, 0.3f, 0.3f};
    struct Case {
        float t, texT;
        bool tinted, picture;
    } cases[] = {{0.01f, 0.01f, false, false},
                 {0.0f, 0.0f, false, false},
                 {0.0101f, 0.01f, true, false},
                 {0.01f, 0.0101f, false, true}};
    // The limit is strict, so 0.01 itself does nothing and 0.0101 does. Tint and picture are
    // switched separately, t for one and texT for the other.
    for (const Case& c : cases) {
        display->mat->SetColor("_Color", sentinel);
        display->t = c.t;
        display->texT = c.texT;
        rt().RunFrames(1);
        EXPECT_EQ(display->mat->GetColor("_Color") != sentinel, c.tinted) << c.t;
        ASSERT_EQ(Commands().size(), c.picture ? 2u : 1u) << c.texT;  // the probe draws too
    }
}

TEST_F(GameDisplayScriptTest, PictureCoversTheScreenRotatedAndLeavesTheGuiStateAlone) {
    display->texT = 0.4f;
    rt().RunFrames(1);
    const auto& cmds = Commands();
    ASSERT_EQ(cmds.size(), 2u);
    const GuiDrawCommand& pic = cmds[0];
    EXPECT_EQ(pic.texture, display->calibratingTex);
    EXPECT_EQ(pic.color, glm::vec4(1, 1, 1, 0.4f));
    // The rotated rectangle lands on the whole screen.
    glm::vec2 lo(1e9f), hi(-1e9f);
    // Two opposite corners are enough: after a quarter turn they are still opposite corners, and
    // their minimum and maximum span the rectangle.
    for (glm::vec2 corner :
         {glm::vec2(pic.rect.x, pic.rect.y),
          glm::vec2(pic.rect.x + pic.rect.width, pic.rect.y + pic.rect.height)}) {
        const glm::vec4 p = pic.matrix * glm::vec4(corner, 0, 1);
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
    }
    EXPECT_NEAR(lo.x, 0, 1e-3f);
    EXPECT_NEAR(lo.y, 0, 1e-3f);
    EXPECT_NEAR(hi.x, 1280, 1e-2f);
    EXPECT_NEAR(hi.y, 720, 1e-2f);
    // Scale-and-crop: a 2:1 picture in a 720 x 1280 (GUI space) rectangle keeps its aspect.
    const float uSpan = std::abs(pic.uv.z - pic.uv.x);
    // The full height is used and the width is cropped: (720 / 1280) / 2 gives a span of about
    // 0.28 across. The absolute value allows for flipped coordinates.
    const float vSpan = std::abs(pic.uv.w - pic.uv.y);
    EXPECT_LT(uSpan, 1.0f);
    EXPECT_NEAR(vSpan, 1.0f, 1e-5f);
    // The probe after it draws unrotated and untinted.
    EXPECT_EQ(cmds[1].matrix, glm::mat4(1.0f));
    EXPECT_EQ(cmds[1].color, glm::vec4(1.0f));
}

}  // namespace
