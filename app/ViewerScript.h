#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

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
class ViewerScript {
  public:
    struct Step {
        double at = 0;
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
    };

    // `name` is how errors name the script (its path when read from a file).
    static std::optional<ViewerScript> Parse(const std::string& text, std::string& error,
                                             const std::string& name = "the viewer script");
    static std::optional<ViewerScript> Load(const std::string& path, std::string& error);

    const std::vector<Step>& Steps() const { return steps_; }
    // Steps due at or before the time that have not been taken yet, in order, up to the first
    // whose `when` or `whenGone` condition `ready` does not yet grant.
    template <class Ready>
    std::vector<const Step*> TakeDue(double time, Ready ready) {
        std::vector<const Step*> due;
        while (next_ < steps_.size() && steps_[next_].at <= time && ready(steps_[next_]))
            due.push_back(&steps_[next_++]);
        return due;
    }
    std::vector<const Step*> TakeDue(double time) {
        return TakeDue(time, [](const Step&) { return true; });
    }
    bool Finished() const { return next_ >= steps_.size(); }

  private:
    std::vector<Step> steps_;
    size_t next_ = 0;
};

}  // namespace app
