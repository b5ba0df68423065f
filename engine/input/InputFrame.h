#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

// A finger on the screen as a source reports it: pixels, origin bottom-left.
struct RawTouch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
};

// Everything an input source reports for one frame. Key names are the engine's names
// ("a", "space", "joystick button 3", "joystick 1 button 3"); axes are the joystick axes
// "Axis1" to "Axis20" in [-1, 1].
struct InputFrame {
    static constexpr int kMouseButtons = 3;

    std::set<std::string> keys;
    std::map<std::string, float> axes;
    std::array<bool, kMouseButtons> mouseButtons{};
    glm::vec2 mousePosition{0.0f};  // pixels, origin bottom-left
    std::vector<RawTouch> touches;
    std::vector<std::string> joystickNames;
    glm::vec3 acceleration{0.0f};  // in g, device frame
    bool gyroPresent = false;
    float magneticHeading = 0.0f;  // degrees from magnetic north
    float trueHeading = 0.0f;
    float headingAccuracy = 0.0f;
    std::string text;  // typed this frame (UTF-8; '\b' for backspace, '\n' for return)
};

// What a source may need to know when it is sampled.
struct InputSampleContext {
    int64_t frame = 0;  // the runtime's frame number (1 for the first frame)
    int screenWidth = 0;
    int screenHeight = 0;
    bool compassEnabled = false;
};

}  // namespace engine
