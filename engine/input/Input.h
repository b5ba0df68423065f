#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputFrame.h"
#include "engine/input/InputSource.h"

namespace engine {

class Runtime;

enum class TouchPhase { kBegan, kMoved, kStationary, kEnded, kCanceled };

// A finger as the application sees it this frame. Positions in pixels, origin bottom-left.
struct Touch {
    int fingerId = -1;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::kCanceled;
    int tapCount = 1;
};

// The phone's compass as of this frame. Headings read 0 while it is not enabled.
struct CompassReading {
    bool enabled = false;
    float magneticHeading = 0.0f;
    float trueHeading = 0.0f;
    float headingAccuracy = 0.0f;
};

// Device input of one run, sampled once per frame at the input step from its source.
// Down/up edges compare this frame's sample with the previous one and so hold for exactly
// one frame. Mouse and touch positions are pixels with the origin at the bottom-left of the
// screen (y up), as engines report them; the immediate GUI turns them to its top-left frame.
//
// Named axes: "Horizontal" and "Vertical" (arrows/WASD, smoothed in GetAxis, plus the first
// stick: "Axis1", and "Axis2" inverted so that up is positive; the larger magnitude wins),
// "Axis1".."Axis20" (joystick axes, raw), "Mouse X"/"Mouse Y" (mouse movement x 0.1).
// Buttons: "Fire1" (left ctrl, mouse 0, joystick button 0), "Fire2" (left alt, mouse 1,
// joystick button 1), "Fire3" (left shift, mouse 2, joystick button 2), "Jump" (space,
// joystick button 3), "Submit" (return, enter, space, joystick button 0), "Cancel" (escape,
// joystick button 1); more with DefineButton. Unknown names warn once and read as idle.
//
// With simulateMouseWithTouches (on by default, as on a phone) the first touch also holds
// mouse button 0 and moves the mouse position.
class Input {
  public:
    static constexpr int kJoystickAxes = 20;
    static constexpr int kJoystickButtons = 20;

    explicit Input(Runtime& runtime);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Null: nothing is pressed. Takes effect at the next sample.
    void SetSource(std::shared_ptr<InputSource> source);
    const std::shared_ptr<InputSource>& Source() const { return source_; }

    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetKey(std::string_view name) const;
    bool GetKeyDown(std::string_view name) const;
    bool GetKeyUp(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    // Names a button after keys (key names, "mouse N" included); replaces an existing one.
    void DefineButton(std::string name, std::vector<std::string> keys);

    // Any key or mouse button held / gone down this frame.
    bool anyKey() const;
    bool anyKeyDown() const;

    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    glm::vec2 mousePosition() const { return mousePosition_; }

    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Out of range: a warning and a touch with fingerId -1.
    Touch GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }

    std::vector<std::string> GetJoystickNames() const { return now_.joystickNames; }
    glm::vec3 acceleration() const { return now_.acceleration; }
    bool gyroPresent() const { return now_.gyroPresent; }
    const CompassReading& compass() const { return compass_; }
    void SetCompassEnabled(bool enabled);
    // Text typed this frame, for input fields.
    const std::string& inputString() const { return now_.text; }

    bool simulateMouseWithTouches = true;

    // True when the name is one GetKey understands.
    static bool IsKnownKey(std::string_view name);

    // The input step; the runtime calls it through its frame hook. Public for tools that
    // drive input without frames.
    void Sample();

  private:
    struct ButtonDef {
        std::vector<std::string> keys;
    };
    bool KeyIn(const InputFrame& frame, const std::array<bool, 3>& mouse,
               std::string_view name) const;
    bool KnownKeyOrWarn(std::string_view name) const;
    bool AxisKnownOrWarn(std::string_view name) const;
    const ButtonDef* FindButtonOrWarn(std::string_view name) const;
    float KeyboardAxis(const InputFrame& frame, bool horizontal) const;
    float StickAxis(const InputFrame& frame, bool horizontal) const;
    void UpdateTouches(const InputFrame& frame);
    void UpdateSmoothing(float dt);

    Runtime& runtime_;
    std::shared_ptr<InputSource> source_;
    InputFrame now_;
    InputFrame before_;
    std::array<bool, 3> mouseNow_{};
    std::array<bool, 3> mouseBefore_{};
    glm::vec2 mousePosition_{0.0f};
    glm::vec2 mouseDelta_{0.0f};
    std::vector<Touch> touches_;
    std::map<int, glm::vec2> lastTouchPositions_;
    CompassReading compass_;
    std::map<std::string, ButtonDef, std::less<>> buttons_;
    float smoothHorizontal_ = 0.0f;
    float smoothVertical_ = 0.0f;
    bool sampledOnce_ = false;
    int hookId_ = 0;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace engine
