#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Result.h"

namespace app {

// A headless viewer: a timeline of head turns, looks at named objects, taps, key presses, clicks
// on named controls and text typed into named fields, read from JSON such as
//   {"steps": [{"at": 0.5, "yaw": 30, "pitch": -10},
//              {"at": 2, "lookAt": "Candy"}, {"at": 3, "tap": true}, {"at": 4, "key": "escape"},
//              {"at": 5, "press": "LoginButton"}, {"at": 6, "type": "ann", "into": "Email"},
//              {"at": 7, "tapAt": [0.5, 0.9]}]}
// `tapAt` is a point as fractions of the screen's width and height from its top-left corner,
// as in the written frames; `tap` alone taps the centre. `"autopilot": true` hands the head to
// the autopilot (it follows the gaze marker) until a later step turns or aims it. A step with
// `when` (or `whenGone`) waits past its time until an active object of that name exists (or
// none does), and the steps after it wait behind it.
// Times are seconds of game time; steps run in time order (file order for equal times).
//
// A script the window recorded (--record) counts in frames instead: each step has a "frame"
// (the run's frame number, 1 for the first; "time" beside it is the game time it had, for
// people) and is applied just before that frame. Such a step may carry "input", one frame's
// change of the raw input as the engine's input scripts write it ({"keys": {"a": true}},
// {"mouse": {"position": [x, y], "buttons": {"0": true}}}, {"touches": [...]}, {"text": "ab"},
// {"axes": {...}}, {"joysticks": [...]}; pixels from the bottom-left corner), "recentre":
// true, or "reply": N (the session's N-th request to the service was answered at that frame). The
// top-level "recorded" object names the settings the session ran with (seed, fixedStep, width,
// height, noGyro, language), which a replay needs to match. A script counts in seconds or in
// frames, not both.
class ViewerScript {
  public:
    // The settings a recorded session ran with.
    struct Recorded {
        std::optional<unsigned> seed;
        std::optional<double> fixedStep;
        std::optional<int> width, height;
        std::optional<bool> noGyro;
        std::optional<std::string> language;
    };
    struct Step {
        double at = 0;
        int64_t frame = 0;                // 0 for a step timed in seconds
        std::optional<float> yaw, pitch;  // degrees
        std::string lookAt;               // an object's name
        bool tap = false;
        std::optional<std::array<float, 2>> tapAt;
        std::string key;
        std::string press;     // an active control clicked as a pointer would
        std::string typeText;  // typed into the active input field named by `into`
        std::string into;
        std::optional<bool> autopilot;
        std::string when, whenGone;  // object names the step waits for
        std::string input;           // one frame's raw input change (JSON object text)
        bool recentre = false;
        uint64_t reply = 0;  // the service's answer to the session's request of that number
    };

    // `name` is how errors name the script (its path when read from a file).
    static engine::Result<ViewerScript> Parse(const std::string& text,
                                              const std::string& name = "the viewer script");
    static engine::Result<ViewerScript> Load(const std::string& path);

    const std::vector<Step>& Steps() const { return steps_; }
    const std::optional<Recorded>& RecordedWith() const { return recorded_; }
    bool CountsFrames() const { return !steps_.empty() && steps_.front().frame > 0; }
    // Steps due at or before the time (or, for a script in frames, the frame about to run) that
    // have not been taken yet, in order, up to the first whose `when` or `whenGone` condition
    // `ready` does not yet grant.
    template <class Ready>
    requires std::is_invocable_r_v<bool, Ready, const Step&> std::vector<const Step*> TakeDue(
        double time, Ready ready, int64_t frame = 0) {
        std::vector<const Step*> due;
        while (
            next_ < steps_.size() &&
            (steps_[next_].frame > 0 ? steps_[next_].frame <= frame : steps_[next_].at <= time) &&
            ready(steps_[next_]))
            due.push_back(&steps_[next_++]);
        return due;
    }
    std::vector<const Step*> TakeDue(double time, int64_t frame = 0) {
        return TakeDue(
            time, [](const Step&) { return true; }, frame);
    }
    bool Finished() const { return next_ >= steps_.size(); }

  private:
    std::vector<Step> steps_;
    std::optional<Recorded> recorded_;
    size_t next_ = 0;
};

}  // namespace app
