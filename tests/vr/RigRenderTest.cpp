// The rig drawn headless: both eyes land in their halves through the lens distortion, and a
// world-space panel in front of the head shows in both.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/UiImage.h"
#include "engine/render/RenderSystem.h"
#include "tests/vr/VrFixture.h"
#include "vr/VR_canvas.h"

namespace {

using namespace engine;

class RigRenderTest : public VrFixture {};

bool Reddish(glm::u8vec4 c) { return c.r > 150 && c.g < 90 && c.b < 90; }
bool Greenish(glm::u8vec4 c) { return c.g > 120 && c.r < 90 && c.b < 90; }
bool Dark(glm::u8vec4 c) { return c.r < 30 && c.g < 30 && c.b < 30; }

TEST_F(RigRenderTest, EyesWithDistortionAndAPanelInBoth) {
    auto& render = rt().Get<RenderSystem>();
    ASSERT_TRUE(render.UseHeadless(320, 180)) << "headless GL";
    Rig rig = MakeRig();
    for (Camera* eye : {rig.left, rig.right}) {
        eye->clearMode = CameraClear::kSolidColor;
        eye->backgroundColor = {0, 0.8f, 0, 1};
    }
    SceneObject& panel = rt().CreateObject("Panel");
    panel.SetActive(false);
    auto& rect = panel.UseTransform<RectTransform>();
    rect.SetSizeDelta({200.0f, 200.0f});
    panel.AddComponent<Canvas>();
    SceneObject& face = rt().CreateObject("Face", &panel.GetTransform());
    auto& faceRect = face.UseTransform<RectTransform>();
    faceRect.SetSizeDelta({60.0f, 60.0f});  // the panel fills the view; its face a part
    face.AddComponent<UiImage>().color = {1, 0, 0, 1};
    panel.AddComponent<vr::VR_canvas>().bindType = vr::BindType::FixedInCenter;
    panel.SetActive(true);
    rt().RunFrames(4);

    const Image frame = render.ReadFrame();
    if (const char* dump = std::getenv("WASP_DUMP_FRAME")) (void)render.CaptureFrame(dump);
    ASSERT_EQ(frame.Width(), 320);
    // Image rows run top first.
    auto at = [&](int x, int y) { return frame.At(x, y); };
    EXPECT_TRUE(Reddish(at(80, 90))) << "panel in the left eye";
    EXPECT_TRUE(Reddish(at(240, 90))) << "panel in the right eye";
    EXPECT_TRUE(Greenish(at(80, 20))) << "left eye's own clear colour around the panel";
    EXPECT_TRUE(Greenish(at(240, 20)));
    // The barrel distortion leaves each eye's outer corners outside the picture.
    EXPECT_TRUE(Dark(at(1, 1)));
    EXPECT_TRUE(Dark(at(318, 178)));
}

}  // namespace
