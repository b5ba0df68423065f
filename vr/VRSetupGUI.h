#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/imgui/GuiTypes.h"

namespace engine {
template <class T>
class TypeBuilder;
class Texture;
class Toggle;
}  // namespace engine

namespace vr {

// Over the stereo image: the divider between the eye halves and a small setup button that
// opens a flat, touch-operated panel for the viewer type and the anti-drift options.
class VRSetupGUI : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<VRSetupGUI>& t);

    std::shared_ptr<const engine::Texture> lineTex;
    std::shared_ptr<const engine::Texture> setupTex;
    engine::Ref<engine::SceneObject> setupGO;
    engine::Ref<engine::SceneObject> VRDevicePanel;
    engine::Ref<engine::SceneObject> ParametersPanel;
    engine::Ref<engine::Toggle> enableAntidrift;
    engine::Ref<engine::Toggle> enableCompass;
    std::vector<engine::Ref<engine::Toggle>> HMDtoggle;
    engine::Ref<engine::SceneObject> tempEventSystem;
    // Millimetres per viewer type: full screen, the maker's viewer, Cardboard, Gear VR.
    std::vector<float> lensDistance{0.0f, 55.0f, 56.0f, 60.0f};
    // Sideways shift of the setup button, as a fraction of the screen width: a scene that also
    // shows the menu overlay's button at the same foot of the divider moves this one aside.
    float buttonShift = 0.0f;

    // Where the setup button is drawn on a screen of w x h pixels (origin top-left).
    engine::GuiRect ButtonRect(float w, float h) const;

    void ToggleVRDevice(bool on);
    void ToggleParameters(bool on);
    void ToogleVRDevice_FullScreen(bool on);
    void ToogleVRDevice_Zelkor(bool on);
    void ToogleVRDevice_CardBoard(bool on);
    void ToogleVRDevice_GearVR(bool on);
    void ToggleParameters_Antidrift(bool on);
    void ToggleParameters_Compass(bool on);

    void OnGui() override;

  private:
    void SelectDevice(size_t index, bool on);
    void OnSetupPressed();
};

}  // namespace vr
