/*
 * Runs a timed intro and then moves on to the next scene in the build. First-run setup queues
 * ReturnToNormalSpeed by name, which in turn queues ChangeScene, so the two steps form a chain. A
 * press meanwhile raises the global time scale, and OnGui reads that same scale as its cue to
 * cover the screen.
 */
#include "vr/ZelkorPhoneStart.h"

#include "baked/GameDisplayScript.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeBuilder.h"
#include "engine/imgui/Gui.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"
#include "vr/ZelkorController.h"

namespace vr {

void ZelkorPhoneStart::Describe(engine::TypeBuilder<ZelkorPhoneStart>& t) {
    t.Field("gds", &ZelkorPhoneStart::gds);
    // The same text is passed to Invoke below, so keep both spellings in step.
    t.Method("ReturnToNormalSpeed", &ZelkorPhoneStart::ReturnToNormalSpeed);
    t.Method("ChangeScene", &ZelkorPhoneStart::ChangeScene);
}

void ZelkorPhoneStart::OnFirstRun() {
    engine::Runtime& rt = GetRuntime();
    Invoke("ReturnToNormalSpeed", kIntroSeconds);
    gds = rt.FindObjectOfType<baked::GameDisplayScript>();
    rt.GetScreen().orientation = engine::ScreenOrientation::LandscapeLeft;
    ZelkorController::Init();
}

void ZelkorPhoneStart::OnUpdate() {
    engine::Runtime& rt = GetRuntime();
    if (rt.Get<engine::Input>().GetMouseButtonDown(0)) rt.GetTime().SetTimeScale(kFastForwardScale);
}

void ZelkorPhoneStart::ReturnToNormalSpeed() {
    GetRuntime().GetTime().SetTimeScale(1.0f);
    Invoke("ChangeScene", kAfterIntroSeconds);
}

void ZelkorPhoneStart::ChangeScene() {
    engine::Runtime& rt = GetRuntime();
    // A press after ReturnToNormalSpeed can raise the scale again; without this reset the next
    // scene could start at 100 times speed.
    rt.GetTime().SetTimeScale(1.0f);
    rt.Scenes().LoadScene(rt.Scenes().ActiveSceneBuildIndex() + 1);
}

void ZelkorPhoneStart::OnGui() {
    engine::Runtime& rt = GetRuntime();
    if (!(rt.GetTime().TimeScale() > 1.0f)) return;
    baked::GameDisplayScript* display = gds.Get();
    if (!display) return;
    engine::Gui& gui = rt.Get<engine::Gui>();
    const float w = static_cast<float>(rt.GetScreen().width);
    const float h = static_cast<float>(rt.GetScreen().height);
    engine::Gui::StateScope keep(gui);
    gui.RotateAroundPivot(90.0f, {0.0f, 0.0f});
    // The rectangle spans x from 0 to h and y from -w to 0; the quarter turn maps (x, y) to (-y,
    // x), which fills the w by h screen.
    gui.DrawTexture(engine::GuiRect(h, 0.0f, -h, -w), display->calibratingTex);
}

}  // namespace vr
