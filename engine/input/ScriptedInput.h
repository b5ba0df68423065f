#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Status.h"
#include "engine/input/InputSource.h"

namespace engine {

class Log;

// Input for headless runs and tests: a state that holds until changed, set from code now
// (effective from the next sample) or scheduled for a frame of the run (the runtime's frame
// number, 1 for the first frame). Typed text lasts one frame.
//
// Script files (JSON):
//   {"frames": [
//     {"frame": 3, "axes": {"Axis1": 0.8, "Axis2": -0.5}, "keys": {"joystick button 3": true}},
//     {"frame": 4, "mouse": {"position": [100, 200], "buttons": {"0": true}}},
//     {"frame": 5, "touches": [{"id": 0, "position": [640, 360]}]},  // the full set of fingers
//     {"frame": 6, "tap": [640, 360]},  // a finger down for this frame, lifted the next
//     {"frame": 7, "compass": {"magneticHeading": 90, "trueHeading": 92}, "acceleration":
//      [0, -1, 0], "gyroPresent": false, "joysticks": ["Pad"], "text": "abc"}]}
// Positions are pixels with the origin bottom-left. A new script starts idle, as a phone with
// a gyroscope, no joystick, acceleration 0 and compass headings 0.
class ScriptedInput : public InputSource {
  public:
    ScriptedInput();

    void SetAxis(const std::string& name, float value);
    void SetKey(const std::string& name, bool held);
    void SetMouseButton(int button, bool held);
    void SetMousePosition(glm::vec2 pixels);
    void SetTouch(int fingerId, glm::vec2 pixels);  // puts a finger down or moves it
    void ReleaseTouch(int fingerId);
    void ReleaseAllTouches();
    void SetJoystickNames(std::vector<std::string> names);
    void SetAcceleration(glm::vec3 g);
    void SetGyroPresent(bool present);
    void SetCompass(float magneticHeading, float trueHeading, float headingAccuracy = 0.0f);
    void TypeText(const std::string& utf8);

    // Runs `change` on this input just before the sample of `frame` is taken.
    void At(int64_t frame, std::function<void(ScriptedInput&)> change);
    // A finger down at `frame` and lifted at the next frame.
    void Tap(int64_t frame, glm::vec2 pixels, int fingerId = 0);

    // Adds the script's entries; on bad data logs one line naming the source, the entry and
    // the field, adds nothing and returns false.
    bool LoadJson(std::string_view text, Log& log, std::string_view sourceName = "input script");
    // Reads a script file; null (with one logged line) when it is missing or bad.
    static std::shared_ptr<ScriptedInput> LoadFile(const std::string& path, Log& log);
    // Whether `entry` (JSON text) is one frame's entry of a script without its "frame"; a
    // failure names the problem.
    static Status CheckEntry(std::string_view entry);

    void Sample(const InputSampleContext& context, InputFrame& out) override;

    // The state the next sample starts from.
    const InputFrame& State() const { return state_; }

  private:
    InputFrame state_;
    std::map<int64_t, std::vector<std::function<void(ScriptedInput&)>>> timeline_;
};

}  // namespace engine
