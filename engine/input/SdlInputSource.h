#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Status.h"
#include "engine/input/InputSource.h"

namespace engine {

// Input from SDL in the window: the window loop hands every event to HandleEvent and the
// Input service samples once per frame. Keyboard, mouse, fingers, game controllers and
// joysticks (with their names) and the phone's accelerometer and gyroscope where SDL has
// them. A press and release between two samples still shows as held for one frame.
//
// Game controllers use the usual pad layout: buttons A 0, B 1, X 2, Y 3, left shoulder 4,
// right shoulder 5, back 6, start 7, left stick 8, right stick 9, guide 10; axes left stick
// Axis1/Axis2 (down positive), right stick Axis4/Axis5, d-pad Axis6/Axis7 (up positive),
// triggers Axis9/Axis10 (0..1) and Axis3 = right minus left trigger. Other joysticks report
// their axes and buttons by index (axis i is "Axis" i+1).
class SdlInputSource : public InputSource {
  public:
    SdlInputSource();
    ~SdlInputSource() override;
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    // Starts SDL's joystick, controller and sensor parts and opens what is connected.
    // False (with SDL's message in `error`) when SDL refuses.
    Status OpenDevices();

    void HandleEvent(const SDL_Event& event);
    void Sample(const InputSampleContext& context, InputFrame& out) override;

    // Stick values below this magnitude read 0.
    float deadZone = 0.1f;

    // Each motion sample of a game controller (gyroscope in rad/s or accelerometer in m/s²,
    // in the controller's axes, stamped in microseconds). Set before OpenDevices: controllers
    // only report motion when asked to.
    std::function<void(bool gyroscope, uint64_t timestampMicroseconds, const float* xyz)>
        controllerMotion;

    // The engine's name for an SDL key ("" for keys it has no name for).
    static std::string KeyName(SDL_Keycode key);

  private:
    struct Device {
        int slot = 0;  // 1-based joystick number
        SDL_GameController* controller = nullptr;
        SDL_Joystick* joystick = nullptr;
        std::string name;
    };
    struct FingerState {
        int fingerId = 0;
        float x = 0.0f, y = 0.0f;  // 0..1, top-left
    };

    void Press(const std::string& key);
    void Release(const std::string& key);
    void AddDevice(int deviceIndex);
    void RemoveDevice(SDL_JoystickID instance);
    float Dead(float v) const;

    std::set<std::string> held_;
    std::set<std::string> pressedSinceSample_;
    std::set<std::string> releaseAfterSample_;
    std::array<bool, InputFrame::kMouseButtons> mouse_{};
    std::array<bool, InputFrame::kMouseButtons> mousePressedSinceSample_{};
    std::array<bool, InputFrame::kMouseButtons> mouseReleaseAfterSample_{};
    glm::vec2 mouseWindow_{0.0f};  // window pixels, top-left
    glm::ivec2 windowSize_{0, 0};
    std::map<SDL_FingerID, FingerState> fingers_;
    std::set<SDL_FingerID> fingersDownSinceSample_;
    std::set<SDL_FingerID> fingersLiftAfterSample_;
    std::map<SDL_JoystickID, Device> devices_;
    SDL_Sensor* accelerometer_ = nullptr;
    SDL_Sensor* gyro_ = nullptr;
    std::string text_;
    bool opened_ = false;
};

}  // namespace engine
