#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Screen.h"
#include "engine/imgui/Gui.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Texture.h"
#include "tests/engine/EngineFixture.h"

using engine::Gui;
using engine::GuiDrawCommand;
using engine::GuiRect;
using engine::ScaleMode;
using engine::ScriptedInput;
using engine::TextAnchor;

namespace {

// Runs a function in the GUI pass.
class GuiScript : public engine::Component {
  public:
    void OnGui() override {
        if (draw) draw(GetRuntime().Get<Gui>());
    }
    std::function<void(Gui&)> draw;
};

class GuiTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        script_ = std::make_shared<ScriptedInput>();
        rt().Get<engine::Input>().SetSource(script_);
        gui_ = &rt().Get<Gui>();
        component_ = &rt().CreateObject("gui").AddComponent<GuiScript>();
    }
    // Screen points in the GUI's top-left frame, as a script gives them (bottom-left).
    glm::vec2 FromTop(float x, float y) const {
        return {x, static_cast<float>(runtime_->GetScreen().height) - y};
    }
    // Frames in which `button` reported a press over `frames` frames.
    std::vector<int64_t> PressFrames(int frames) {
        std::vector<int64_t> pressed;
        for (int i = 0; i < frames; ++i) {
            rt().Step();
            if (lastPressed_) pressed.push_back(rt().GetTime().frameCount);
        }
        return pressed;
    }
    std::shared_ptr<ScriptedInput> script_;
    Gui* gui_ = nullptr;
    GuiScript* component_ = nullptr;
    bool lastPressed_ = false;
};

TEST_F(GuiTest, ButtonInRotatedMatrixIsPressedAtItsRotatedPlace) {
    // A wide button centred on the screen centre, turned 90 degrees about it: on screen it
    // is a tall one covering x 615..665, y 260..460.
    component_->draw = [this](Gui& gui) {
        gui.RotateAroundPivot(90.0f, {640.0f, 360.0f});
        lastPressed_ = gui.Button(GuiRect(540.0f, 335.0f, 200.0f, 50.0f), "Go");
    };
    script_->Tap(2, FromTop(640.0f, 280.0f));              // inside the rotated button only
    script_->Tap(5, FromTop(720.0f, 360.0f));              // inside where it would be unrotated
    EXPECT_EQ(PressFrames(7), (std::vector<int64_t>{3}));  // pressed as the finger lifts
}

TEST_F(GuiTest, PressNeedsDownAndUpInsideAndOneButtonTakesIt) {
    int pressedA = 0, pressedB = 0;
    component_->draw = [&](Gui& gui) {
        pressedA += gui.Button(GuiRect(100.0f, 100.0f, 100.0f, 50.0f), "A");
        pressedB += gui.Button(GuiRect(150.0f, 100.0f, 100.0f, 50.0f), "B");  // overlaps A
    };
    // Down inside A, dragged out and released: nothing.
    script_->At(2, [&](ScriptedInput& s) { s.SetTouch(0, FromTop(110.0f, 110.0f)); });
    script_->At(3, [&](ScriptedInput& s) { s.SetTouch(0, FromTop(400.0f, 110.0f)); });
    script_->At(4, [](ScriptedInput& s) { s.ReleaseAllTouches(); });
    // Down outside, released inside: nothing.
    script_->At(6, [&](ScriptedInput& s) { s.SetTouch(0, FromTop(400.0f, 110.0f)); });
    script_->At(7, [&](ScriptedInput& s) { s.SetTouch(0, FromTop(110.0f, 110.0f)); });
    script_->At(8, [](ScriptedInput& s) { s.ReleaseAllTouches(); });
    rt().RunFrames(9);
    EXPECT_EQ(pressedA + pressedB, 0);

    // A mouse click in the overlap presses the first button drawn only.
    script_->SetMousePosition(FromTop(175.0f, 120.0f));
    script_->SetMouseButton(0, true);
    rt().Step();
    script_->SetMouseButton(0, false);
    rt().Step();
    EXPECT_EQ(pressedA, 1);
    EXPECT_EQ(pressedB, 0);
}

TEST_F(GuiTest, PlaceImageByScaleMode) {
    struct Case {
        GuiRect rect;
        float aspect;
        ScaleMode mode;
        GuiRect rectOut;
        glm::vec4 uv;
    } cases[] = {
        {{0, 0, 200, 100}, 1.0f, ScaleMode::kStretchToFill, {0, 0, 200, 100}, {0, 0, 1, 1}},
        // A square picture fitted into a wide box: centred, full height.
        {{0, 0, 200, 100}, 1.0f, ScaleMode::kScaleToFit, {50, 0, 100, 100}, {0, 0, 1, 1}},
        // A wide picture fitted into a square box: centred, full width.
        {{10, 20, 100, 100}, 2.0f, ScaleMode::kScaleToFit, {10, 45, 100, 50}, {0, 0, 1, 1}},
        // Cropping keeps the box and trims the picture's long side.
        {{0, 0, 200, 100}, 1.0f, ScaleMode::kScaleAndCrop, {0, 0, 200, 100}, {0, 0.25f, 1, 0.75f}},
        {{0, 0, 100, 100},
         4.0f,
         ScaleMode::kScaleAndCrop,
         {0, 0, 100, 100},
         {0.375f, 0, 0.625f, 1}},
        // Mirrored boxes stay mirrored.
        {{200, 0, -200, 100}, 1.0f, ScaleMode::kScaleToFit, {150, 0, -100, 100}, {0, 0, 1, 1}},
        {{0, 100, 100, -100}, 2.0f, ScaleMode::kScaleToFit, {0, 75, 100, -50}, {0, 0, 1, 1}},
        // No aspect, or an empty box: stretched as given.
        {{0, 0, 200, 100}, 0.0f, ScaleMode::kScaleToFit, {0, 0, 200, 100}, {0, 0, 1, 1}},
        {{5, 5, 0, 100}, 1.0f, ScaleMode::kScaleAndCrop, {5, 5, 0, 100}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        Gui::Placement p = Gui::PlaceImage(c.rect, c.aspect, c.mode);
        EXPECT_EQ(p.rect, c.rectOut)
            << p.rect.x << "," << p.rect.y << "," << p.rect.width << "," << p.rect.height;
        EXPECT_EQ(p.uv, c.uv);
    }
}

TEST_F(GuiTest, RotatedMirroredPictureCoversTheScreen) {
    // A full-screen picture drawn turned by 90 degrees about the top-left corner into the
    // mirrored box (H, 0, -H, -W), tinted by the GUI colour.
    auto texture = std::make_shared<engine::Texture>();
    const float w = 1280.0f, h = 720.0f;
    component_->draw = [&](Gui& gui) {
        gui.color = {1.0f, 1.0f, 1.0f, 0.5f};
        gui.RotateAroundPivot(90.0f, {0.0f, 0.0f});
        gui.DrawTexture(GuiRect(h, 0.0f, -h, -w), texture, ScaleMode::kScaleAndCrop, 1.0f);
    };
    rt().Step();
    ASSERT_EQ(gui_->Commands().size(), 1u);
    const GuiDrawCommand& c = gui_->Commands()[0];
    EXPECT_EQ(c.kind, GuiDrawCommand::Kind::kTexture);
    EXPECT_EQ(c.color, glm::vec4(1.0f, 1.0f, 1.0f, 0.5f));
    glm::vec4 a = c.matrix * glm::vec4(c.rect.x, c.rect.y, 0, 1);
    glm::vec4 b = c.matrix * glm::vec4(c.rect.x + c.rect.width, c.rect.y + c.rect.height, 0, 1);
    EXPECT_NEAR(std::min(a.x, b.x), 0.0f, 1e-3f);
    EXPECT_NEAR(std::max(a.x, b.x), w, 1e-3f);
    EXPECT_NEAR(std::min(a.y, b.y), 0.0f, 1e-3f);
    EXPECT_NEAR(std::max(a.y, b.y), h, 1e-3f);
    // A square picture cropped to the 720 x 1280 box keeps its middle 9/16 across.
    EXPECT_NEAR(c.uv.z - c.uv.x, 720.0f / 1280.0f, 1e-5f);

    // The next pass starts from the default colour and matrix.
    component_->draw = [&](Gui& gui) {
        EXPECT_EQ(gui.color, glm::vec4(1.0f));
        EXPECT_EQ(gui.matrix, glm::mat4(1.0f));
    };
    rt().Step();
}

TEST_F(GuiTest, LabelFollowsTheSkinAlignment) {
    const GuiRect rect(100.0f, 50.0f, 300.0f, 80.0f);
    const char* text = "Setup";
    float width = gui_->MeasureText(text, 0);
    float line = gui_->LineHeight(0);
    ASSERT_GT(width, 0.0f);
    struct Case {
        TextAnchor anchor;
        float x, y;  // before padding
    } cases[] = {
        {TextAnchor::kUpperLeft, 0, 0},          {TextAnchor::kUpperCenter, 0.5f, 0},
        {TextAnchor::kUpperRight, 1, 0},         {TextAnchor::kMiddleLeft, 0, 0.5f},
        {TextAnchor::kMiddleCenter, 0.5f, 0.5f}, {TextAnchor::kMiddleRight, 1, 0.5f},
        {TextAnchor::kLowerLeft, 0, 1},          {TextAnchor::kLowerCenter, 0.5f, 1},
        {TextAnchor::kLowerRight, 1, 1},
    };
    for (const auto& c : cases) {
        component_->draw = [&](Gui& gui) {
            gui.skin.label.alignment = c.anchor;
            gui.Label(rect, text);
        };
        rt().Step();
        ASSERT_EQ(gui_->Commands().size(), 1u);
        const GuiDrawCommand& cmd = gui_->Commands()[0];
        ASSERT_EQ(cmd.kind, GuiDrawCommand::Kind::kText);
        ASSERT_EQ(cmd.lines.size(), 1u);
        const auto& pad = engine::GuiSkin::Default().label.padding;
        float innerW = rect.width - pad.left - pad.right;
        float innerH = rect.height - pad.top - pad.bottom;
        EXPECT_FLOAT_EQ(cmd.lines[0].topLeft.x, rect.x + pad.left + (innerW - width) * c.x)
            << static_cast<int>(c.anchor);
        EXPECT_FLOAT_EQ(cmd.lines[0].topLeft.y, rect.y + pad.top + (innerH - line) * c.y)
            << static_cast<int>(c.anchor);
    }
    // The skin is back to upper-left in a new pass.
    component_->draw = [&](Gui& gui) {
        EXPECT_EQ(gui.skin.label.alignment, TextAnchor::kUpperLeft);
    };
    rt().Step();
}

TEST_F(GuiTest, LongLabelsWrapWithinTheirBox) {
    const GuiRect rect(0.0f, 0.0f, 120.0f, 200.0f);
    component_->draw = [&](Gui& gui) { gui.Label(rect, "one two three four five six seven\nend"); };
    rt().Step();
    ASSERT_EQ(gui_->Commands().size(), 1u);
    const auto& lines = gui_->Commands()[0].lines;
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines.back().text, "end");
    std::string joined;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_LE(lines[i].width, rect.width - 4.0f) << lines[i].text;  // less the padding
        joined += (i ? " " : "") + lines[i].text;
        if (i > 0) {
            EXPECT_GT(lines[i].topLeft.y, lines[i - 1].topLeft.y);
        }
    }
    EXPECT_EQ(joined, "one two three four five six seven");
}

TEST_F(GuiTest, MisuseWarnsOnceAndDrawsNothing) {
    component_->draw = [](Gui& gui) {
        gui.DrawTexture(GuiRect(0, 0, 10, 10), nullptr);
        gui.matrix = glm::mat4(0.0f);  // nothing can be hit through a flat matrix
        EXPECT_FALSE(gui.Button(GuiRect(0, 0, 1280, 720), "all"));
    };
    script_->Tap(1, {5.0f, 5.0f});
    rt().RunFrames(3);
    EXPECT_EQ(log_->Count("Gui.DrawTexture: no texture given"), 1u);
    EXPECT_FALSE(gui_->Button(GuiRect(0, 0, 10, 10), "late"));
    gui_->Label(GuiRect(0, 0, 10, 10), "late");
    EXPECT_EQ(log_->Count("called outside the GUI pass"), 2u);
}

}  // namespace

namespace {

TEST_F(GuiTest, EachComponentStartsFromTheDefaultState) {
    // Two overlays that each turn the matrix and change the colour without restoring them.
    std::vector<glm::mat4> seenMatrix;
    std::vector<glm::vec4> seenColor;
    auto turner = [&](Gui& gui) {
        seenMatrix.push_back(gui.matrix);
        seenColor.push_back(gui.color);
        gui.RotateAroundPivot(90, {0, 0});
        gui.color = {1, 0, 0, 0.5f};
    };
    component_->draw = turner;
    rt().CreateObject("second").AddComponent<GuiScript>().draw = turner;
    rt().RunFrames(3);
    ASSERT_GE(seenMatrix.size(), 4u);
    for (size_t i = 0; i < seenMatrix.size(); ++i) {
        EXPECT_EQ(seenMatrix[i], glm::mat4(1.0f)) << i;
        EXPECT_EQ(seenColor[i], glm::vec4(1.0f)) << i;
    }
}

}  // namespace
