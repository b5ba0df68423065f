#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "vr/ZelkorInput.h"

namespace engine {
template <class T>
class TypeBuilder;
class Texture;
class RawImage;
class Text;
}  // namespace engine

namespace vr {

// The joystick setup screen: a queue of controls, each with a picture and a description,
// captured one after another; a check mark shows for a second after each capture and the
// screen closes itself after the last one. Lives on an object with a canvas.
class JoystickSetup : public engine::Component {
  public:
    // typeOfControl codes.
    static constexpr int32_t kAxisAny = 0;
    static constexpr int32_t kButton = 1;
    static constexpr int32_t kAxisForward = 2;
    static constexpr int32_t kAxisBackward = 3;
    static constexpr float kCheckMarkSeconds = 1.0f;

    static void Describe(engine::TypeBuilder<JoystickSetup>& t);

    std::shared_ptr<const engine::Texture> pressKeyTex;
    std::shared_ptr<const engine::Texture> moveJoysctickTex;
    engine::Ref<engine::RawImage> picture;
    engine::Ref<engine::Text> desc;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::RawImage> checkMark;
    std::vector<int32_t> typeOfControl;
    std::vector<int32_t> controlNumToSetup;
    std::vector<std::string> controlDescription;
    std::vector<std::shared_ptr<const engine::Texture>> textures;
    bool initialized = false;
    bool scanning = false;
    int32_t currentControl = 0;

    void SetControl(ZelkorInput::Axis axis, const std::string& description,
                    std::shared_ptr<const engine::Texture> texture);
    void SetControl(ZelkorInput::Axis axis, bool forward, const std::string& description,
                    std::shared_ptr<const engine::Texture> texture);
    void SetControl(ZelkorInput::Button button, const std::string& description,
                    std::shared_ptr<const engine::Texture> texture);
    void ClearControls();
    void SetTitle(const std::string& text);
    void StartSetup();
    // Closes the screen before its queue is done (its Cancel button, Esc in the player): with
    // no controller to hand it would otherwise wait for ever. Captures made so far are kept.
    void Cancel();
    // The step one second after a capture: the next entry, or the end of the screen.
    void NextControl();

    void OnFirstRun() override;
    void OnUpdate() override;

  private:
    void Initialize();
    void Queue(int32_t type, int32_t number, const std::string& description,
               std::shared_ptr<const engine::Texture> texture);
    void ShowEntry(size_t k);
    void SetCanvasShown(bool shown);
    void SetCheckMarkAlpha(float alpha);
};

}  // namespace vr
