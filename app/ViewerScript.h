#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// A headless viewer: a timeline of head turns, looks at named objects, taps and key presses,
// read from JSON such as
//   {"steps": [{"at": 0.5, "yaw": 30, "pitch": -10},
//              {"at": 2, "lookAt": "Candy"}, {"at": 3, "tap": true}, {"at": 4, "key": "escape"}]}
// Times are seconds of game time; steps run in time order (file order for equal times).
class ViewerScript {
  public:
    struct Step {
        double at = 0;
        std::optional<float> yaw, pitch;  // degrees
        std::string lookAt;               // an object's name
        bool tap = false;
        std::string key;
    };

    static std::optional<ViewerScript> Parse(const std::string& text, std::string& error);
    static std::optional<ViewerScript> Load(const std::string& path, std::string& error);

    const std::vector<Step>& Steps() const { return steps_; }
    // Steps due at or before the time that have not been taken yet.
    std::vector<const Step*> TakeDue(double time);
    bool Finished() const { return next_ >= steps_.size(); }

  private:
    std::vector<Step> steps_;
    size_t next_ = 0;
};

}  // namespace app
