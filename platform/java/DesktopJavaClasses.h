#pragma once

namespace engine {
class Runtime;
}

namespace platform {

class JavaBridge;

// The desktop's stand-ins: the player class with its activity, the display metrics chain,
// and the head sensor plugin.
class DesktopJavaClasses {
  public:
    static constexpr const char* kSensorClass = "com.zelkor.zelkorsdk.SensorClass";
    static constexpr const char* kDisplayMetricsClass = "android.util.DisplayMetrics";

    static void Register(JavaBridge& bridge, engine::Runtime& runtime);
};

}  // namespace platform
