/*
 * Computes one eye camera's viewport from screen size, DPI and the shared lens distance.
 * OnFirstRun saves the scene's starting rectangle and side position, and OnUpdate calls Layout
 * when the width or lens distance differs from the last layout. Layout works from the saved start
 * values, so repeated calls do not add up.
 */
#include "vr/ChangeCameraEye.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "vr/ZelkorController.h"

namespace vr {

namespace {
std::string Mm(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    return buf;
}
}  // namespace

void ChangeCameraEye::Describe(engine::TypeBuilder<ChangeCameraEye>& t) {
    t.Method("Layout", &ChangeCameraEye::Layout);
}

void ChangeCameraEye::OnFirstRun() {
    camera = GetComponent<engine::Camera>();
    if (!camera) {
        GetRuntime().GetLog().Warning("ChangeCameraEye: '" + Owner().Name() + "' has no camera");
        return;
    }
    camera->layerCullSpherical = true;
    initCameraRectXmin = camera->viewportRect.x;
    initSidePosition = GetTransform().LocalPosition().x;
}

void ChangeCameraEye::OnUpdate() {
    if (!camera) return;
    const float width = static_cast<float>(GetRuntime().GetScreen().width);
    if (lastScreenWidth != width) Layout();
    if (lastLensDist != ZelkorController::State().distanceBetweenLens) Layout();
}

void ChangeCameraEye::Layout() {
    if (!camera) return;
    engine::Runtime& rt = GetRuntime();
    const float W = static_cast<float>(rt.GetScreen().width);
    const float H = static_cast<float>(rt.GetScreen().height);
    const auto& controller = ZelkorController::State();
    const float d = controller.distanceBetweenLens;
    const float dpi = controller.dpi;
    engine::Transform& t = GetTransform();
    const glm::vec3 p = t.LocalPosition();
    if (rt.App().IsEditor()) {
        t.SetLocalPosition({-initSidePosition, p.y, p.z});
        // In the editor the eyes trade places: a start x of 0 becomes 0.5, and 0.5 becomes 0.
        camera->viewportRect = {0.5f - initCameraRectXmin, 0.0f, 0.5f, 1.0f};
    } else {
        // Without a DPI, or on a screen narrower than the lenses are apart, the millimetre
        // layout leaves an eye with no width; the half screens are the usable answer.
        const float widthMm = dpi > 0.0f ? W / dpi * 25.4f : 0.0f;
        const float heightMm = dpi > 0.0f ? H / dpi * 25.4f : 0.0f;
        // On a 120 x 60 mm screen with lenses 48 mm apart, hx is 24 / 120 = 0.2, hw is min(0.2,
        // 0.3) = 0.2 and hh is 24 / 60 = 0.4.
        const float hx = widthMm > 0.0f ? (d / 2) / widthMm : 0.0f;
        // Keeps the viewport from crossing the screen's middle or its outer edge; lenses wider
        // apart than the screen make this zero or negative.
        const float hw = std::min(hx, 0.5f - hx);
        const float hh = heightMm > 0.0f ? std::min(0.5f, (d / 2) / heightMm) : 0.0f;
        // A distance under 1 mm counts as not set and gives no warning. The negated comparisons
        // also catch NaN.
        if (d < 1.0f || !(hw > 0.0f) || !(hh > 0.0f)) {
            if (d >= 1.0f)
                rt.GetLog().Warning("ChangeCameraEye: lenses " + Mm(d) +
                                    " mm apart do not fit a screen of " + Mm(widthMm) + " x " +
                                    Mm(heightMm) + " mm; '" + Owner().Name() +
                                    "' takes its half of the screen");
            t.SetLocalPosition({initSidePosition, p.y, p.z});
            camera->viewportRect = {initCameraRectXmin, 0.0f, 0.5f, 1.0f};
        } else {
            // A start x of 0 puts the centre left of the middle, 0.5 right of it. With the numbers
            // above, the centres are 0.3 and 0.7 and the left rectangle is {0.1, 0.1, 0.4, 0.8},
            // 48 mm square.
            const float cx = 0.5f + hx * (4 * initCameraRectXmin - 1);
            camera->viewportRect = {cx - hw, 0.5f - hh, 2 * hw, 2 * hh};
        }
    }
    // Stored on every path, fallback included; otherwise OnUpdate would repeat the layout and its
    // warning each frame.
    lastScreenWidth = W;
    lastLensDist = d;
}

}  // namespace vr
