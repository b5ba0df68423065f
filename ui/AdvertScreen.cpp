/*
 * Covers the screen with a picture while the advert service names a unit as showing, and turns a
 * press of mouse button 0 into a skip. Both callbacks ask the service afresh and do nothing when
 * the runtime has none, so no playing state is kept here that could go stale. What is kept is the
 * fallback picture and the mark of its one load attempt.
 */
#include "ui/AdvertScreen.h"

#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/imgui/Gui.h"
#include "engine/input/Input.h"
#include "platform/ads/AdvertService.h"

namespace ui {

void AdvertScreen::Describe(engine::TypeBuilder<AdvertScreen>& t) {
    t.Field("picture", &AdvertScreen::picture);
}

void AdvertScreen::OnUpdate() {
    engine::Runtime& rt = GetRuntime();
    platform::AdvertService* ads = rt.Find<platform::AdvertService>();
    if (ads && !ads->ShowingUnit().empty() && rt.Get<engine::Input>().GetMouseButtonDown(0))
        ads->Skip();
}

void AdvertScreen::OnGui() {
    engine::Runtime& rt = GetRuntime();
    platform::AdvertService* ads = rt.Find<platform::AdvertService>();
    if (!ads || ads->ShowingUnit().empty()) return;
    std::shared_ptr<const engine::Texture> shown = picture;
    if (!shown) {
        if (!triedServicePicture_) {
            // Set before the load, so a picture that cannot be loaded is not requested again on
            // each GUI pass; the black box is then drawn alone.
            triedServicePicture_ = true;
            servicePicture_ = rt.Assets().Load<engine::Texture>(ads->Picture());
        }
        shown = servicePicture_;
    }
    engine::Gui& gui = rt.Get<engine::Gui>();
    engine::Gui::StateScope keep(gui);
    const float w = static_cast<float>(rt.GetScreen().width);
    const float h = static_cast<float>(rt.GetScreen().height);
    const engine::GuiRect screen(0, 0, w, h);
    gui.skin.box.background = glm::vec4(0, 0, 0, 1);
    gui.Box(screen);
    if (shown) gui.DrawTexture(screen, shown, engine::ScaleMode::kScaleToFit);
    if (ads->TestMode()) {
        gui.skin.label.alignment = engine::TextAnchor::kUpperRight;
        // On a 1000 by 500 screen the label spans x 0 to 980 and y 10 to 60, so the right-aligned
        // text ends 20 short of the edge.
        gui.Label(engine::GuiRect(0, h * 0.02f, w * 0.98f, h * 0.1f), "Test advert");
    }
}

}  // namespace ui
