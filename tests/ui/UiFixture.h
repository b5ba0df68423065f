#pragma once

#include <cstdlib>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/TypeBuilder.h"
#include "events/RegisterTypes.h"
#include "events/ZelkorAPIEvents.h"
#include "localization/RegisterTypes.h"
#include "platform/ads/AdvertService.h"
#include "service/RegisterTypes.h"
#include "tests/service/ServiceFixture.h"
#include "ui/RegisterTypes.h"

namespace ui::test {

// Stands in for the rig's canvas controller: records the input mode it was switched to.
class FakeCanvasController : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<FakeCanvasController>& t) {
        t.Method("Init", &FakeCanvasController::Init);
        t.Method("SetEventSystemState", &FakeCanvasController::SetEventSystemState);
    }
    void Init() { ++inits; }
    void SetEventSystemState(bool open) { states.push_back(open); }
    int inits = 0;
    std::vector<bool> states;
};

// The service fixture with the system's types registered and the project's real assets at
// hand for copying into the test's own assets folder.
class UiFixture : public service::test::ServiceFixture {
  protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        Prepare();
    }
    void Restart() {
        NewRun();
        Prepare();
    }
    void Prepare() {
        ui::RegisterTypes(rt().Types());
        service::RegisterTypes(rt().Types());
        events::RegisterTypes(rt().Types());
        localization::RegisterTypes(rt().Types());
        rt().Types().Register<FakeCanvasController>("VR_canvasUIcontroller");
    }

    static std::string ProjectAsset(const std::string& path) {
        const char* dir = std::getenv("WASP_ASSETS");
        return ReadFile(std::string(dir ? dir : "assets") + "/" + path);
    }
    void CopyAsset(const std::string& path) { WriteAsset(path, ProjectAsset(path)); }

    // The menu overlay template as shipped.
    engine::SceneObject* Overlay() {
        CopyAsset("resources/ZelkorResources/ZelkorUI_Coned.json");
        for (const char* t : {"setup_button.png", "line.png"})
            CopyAsset(std::string("textures/ui/") + t);
        return rt().GetResources().Instantiate("ZelkorResources/ZelkorUI_Coned");
    }
    events::ZelkorAPIEvents& Tracker() {
        return rt().CreateObject("Events").AddComponent<events::ZelkorAPIEvents>();
    }
    platform::AdvertService& Ads() {
        auto& ads = rt().Get<platform::AdvertService>();
        return ads;
    }
};

}  // namespace ui::test
