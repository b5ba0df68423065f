/*
 * Measures the frame rate, draws it as a label and switches the main camera's culling mask.
 * OnUpdate adds each frame's rate to accum and counts it in frames; the FPS sequence, started in
 * OnFirstRun, regularly turns both into the text sFPS and resets them. OnGui only draws the latest
 * text.
 */
#include "vr/HUDFPS.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/Waits.h"
#include "engine/imgui/Gui.h"
#include "engine/render/Camera.h"

namespace vr {

void HUDFPS::Describe(engine::TypeBuilder<HUDFPS>& t) {
    t.Field("updateColor", &HUDFPS::updateColor);
    t.Field("allowDrag", &HUDFPS::allowDrag);
    t.Field("frequency", &HUDFPS::frequency);
    t.Field("nbDecimal", &HUDFPS::nbDecimal);
    t.Field("accum", &HUDFPS::accum);
    t.Field("frames", &HUDFPS::frames);
    t.Field("sFPS", &HUDFPS::sFPS);
    t.Field("withOutWater", &HUDFPS::withOutWater);
    t.Field("all", &HUDFPS::all);
    t.Method("mask", &HUDFPS::mask);
    t.Method("camOn", &HUDFPS::camOn);
    t.Method("MaskAll", &HUDFPS::MaskAll);
}

std::string HUDFPS::Format(float fps, int decimals) {
    char buf[64];
    // The clamp bounds the length: a float has at most 39 whole digits, so even with 10 decimals
    // it fits the buffer. 59.94 with one decimal gives "59.9".
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 10), static_cast<double>(fps));
    return buf;
}

void HUDFPS::OnFirstRun() {
    const engine::Screen& s = GetRuntime().GetScreen();
    const int w = s.width;
    const int h = s.height;
    startRect = engine::GuiRect(5.0f, static_cast<float>(h - h / 10 - 5), static_cast<float>(w / 9),
                                static_cast<float>(h / 10));
    StartSequence(FPS());
}

void HUDFPS::OnUpdate() {
    const engine::Time& time = GetRuntime().GetTime();
    // A paused frame has no rate to add.
    if (!(time.deltaTime > 0.0f)) return;
    // Dividing the time scale by the step cancels slow motion: at scale 0.5, a step of 0.01 adds
    // 50, not 100.
    accum += time.TimeScale() / time.deltaTime;
    ++frames;
}

// The result is the mean of the single frame rates since the last reset: frames at 30 and 60 give
// 45.
engine::Sequence HUDFPS::FPS() {
    for (;;) {
        // Before any frame was counted there is no rate yet: the label keeps its text.
        if (frames > 0) sFPS = Format(accum / static_cast<float>(frames), nbDecimal);
        accum = 0.0f;
        frames = 0;
        // A zero or negative frequency falls back to half a second, so the endless loop still
        // pauses between passes.
        co_await engine::Seconds{frequency > 0.0f ? frequency : 0.5f};
    }
}

void HUDFPS::OnGui() {
    engine::Runtime& rt = GetRuntime();
    const int w = rt.GetScreen().width;
    const int h = rt.GetScreen().height;
    startRect = engine::GuiRect(5.0f, static_cast<float>(h - h / 5 - 5), static_cast<float>(w / 9),
                                static_cast<float>(h / 5));
    // h / 5 is an integer division. For a height of 1080 it gives 216, and the label starts at
    // 1080 - 216 + 154.3, about 1018.
    const float fifth = static_cast<float>(h / 5);
    rt.Get<engine::Gui>().Label(
        engine::GuiRect(static_cast<float>(w / 17),
                        static_cast<float>(h) - fifth + fifth / 7.0f * 5.0f,
                        static_cast<float>(w) / 2.5f, static_cast<float>(h / 100)),
        sFPS, style);
}

void HUDFPS::mask(int a) {
    // Only 1 applies withOutWater, and at once; other values bring back the full mask after a
    // delay. MaskAll is called by its name as text, so renaming it means changing this call and
    // Describe too.
    if (a == 1) {
        if (engine::Camera* cam = engine::Camera::Main()) cam->cullingMask = withOutWater;
    } else {
        Invoke("MaskAll", kMaskDelaySeconds);
    }
}

void HUDFPS::MaskAll() {
    if (engine::Camera* cam = engine::Camera::Main()) cam->cullingMask = all;
}

void HUDFPS::camOn() { GetRuntime().Scenes().LoadScene(kAdapterScene); }

}  // namespace vr
