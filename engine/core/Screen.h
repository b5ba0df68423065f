#pragma once

namespace engine {

enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight, AutoRotation };

// Size and behaviour of the display the run draws to.
class Screen {
  public:
    static constexpr int kNeverSleep = -1;

    int width = 1280;
    int height = 720;
    float dpi = 400.0f;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    int sleepTimeout = -2;  // the system's setting
};

}  // namespace engine
