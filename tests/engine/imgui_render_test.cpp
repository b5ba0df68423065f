/*
 * Draws GUI from a component's GUI callback on a headless 64 by 64 screen and checks single pixels
 * of the picture read back. A test passes a closure to the fixture, which stores it in its one
 * drawer component, runs two frames and returns the frame. The context comes first in setup, then
 * the texture the closures draw with, then the object that carries the drawer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/imgui/Gui.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "tests/engine/EngineFixture.h"

using engine::Gui;
using engine::GuiRect;

namespace {

class GuiDrawer : public engine::Component {
  public:
    void OnGui() override {
        // Calling an empty std::function throws, so a frame that runs before a test has set a
        // closure draws nothing instead.
        if (draw) draw(GetRuntime().Get<Gui>());
    }
    std::function<void(Gui&)> draw;
};

class GuiRenderTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto status = rt().Get<engine::RenderSystem>().UseHeadless(64, 64);
        ASSERT_TRUE(status) << "cannot create a headless OpenGL ES 3.0 context: " << status.Error();
        auto red = engine::Texture::SolidColour({255, 0, 0, 255});
        ASSERT_TRUE(red) << red.Error();
        red_ = std::make_shared<engine::Texture>(red.TakeValue());
        drawer_ = &rt().CreateObject("gui").AddComponent<GuiDrawer>();
    }
    // The screen after the GUI of one frame has been drawn (it shows in the next frame).
    engine::Image Draw(std::function<void(Gui&)> draw) {
        // The closure stays in place until the next call replaces it, so both frames below draw
        // the same GUI.
        drawer_->draw = std::move(draw);
        rt().RunFrames(2);
        return rt().Get<engine::RenderSystem>().ReadFrame();
    }
    std::shared_ptr<engine::Texture> red_;
    GuiDrawer* drawer_ = nullptr;
};

TEST_F(GuiRenderTest, PicturesLandWhereTheMatrixPutsThem) {
    // Top half, top-left origin.
    engine::Image plain = Draw([&](Gui& gui) { gui.DrawTexture(GuiRect(0, 0, 64, 32), red_); });
    ASSERT_EQ(plain.Width(), 64);
    EXPECT_EQ(plain.At(32, 8), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(plain.At(32, 56), glm::u8vec4(0, 0, 0, 255));

    // The same turned 90 degrees clockwise about the centre: the right half.
    engine::Image turned = Draw([&](Gui& gui) {
        // With y pointing down, a clockwise quarter turn takes an offset (dx, dy) from the pivot
        // to (-dy, dx). The top half has dy from -32 to 0, so it lands at x from 32 to 64.
        gui.RotateAroundPivot(90.0f, {32.0f, 32.0f});
        gui.DrawTexture(GuiRect(0, 0, 64, 32), red_);
    });
    EXPECT_EQ(turned.At(56, 32), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(turned.At(8, 32), glm::u8vec4(0, 0, 0, 255));

    // Half-transparent GUI colour blends over what is below.
    engine::Image faded = Draw([&](Gui& gui) {
        gui.color = {1.0f, 1.0f, 1.0f, 0.5f};
        gui.DrawTexture(GuiRect(0, 0, 64, 64), red_);
    });
    glm::u8vec4 p = faded.At(32, 32);
    // Red 255 at alpha 0.5 over black gives 127.5; the tolerance covers rounding either way.
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_EQ(p.g, 0);
}

TEST_F(GuiRenderTest, LabelTextIsDrawn) {
    engine::Image image = Draw([&](Gui& gui) {
        gui.skin.label.alignment = engine::TextAnchor::kMiddleCenter;
        gui.skin.label.fontSize = 24;
        gui.Label(GuiRect(0, 0, 64, 64), "##");
    });
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) lit += image.At(x, y).r > 128 ? 1 : 0;
    // Counting bright pixels keeps the check independent of the exact glyph shapes.
    EXPECT_GT(lit, 20);
    // Centred: nothing in the corners.
    EXPECT_EQ(image.At(1, 1).r, 0);
    EXPECT_EQ(image.At(62, 62).r, 0);
}

}  // namespace
