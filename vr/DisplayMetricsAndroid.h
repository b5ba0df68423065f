#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Status.h"

namespace vr {

// The phone's display metrics read through the Java bridge. All 0 until read; only read on
// Android.
class DisplayMetricsAndroid {
  public:
    struct Fields {
        float Density = 0;
        std::int32_t DensityDPI = 0;
        std::int32_t HeightPixels = 0;
        std::int32_t WidthPixels = 0;
        float ScaledDensity = 0;
        float XDPI = 0;
        float YDPI = 0;
    };

    static const Fields& Values();
    static float Density() { return Values().Density; }
    static std::int32_t DensityDPI() { return Values().DensityDPI; }
    static std::int32_t HeightPixels() { return Values().HeightPixels; }
    static std::int32_t WidthPixels() { return Values().WidthPixels; }
    static float ScaledDensity() { return Values().ScaledDensity; }
    static float XDPI() { return Values().XDPI; }
    static float YDPI() { return Values().YDPI; }

    // Fills the values on Android; elsewhere does nothing. A failing Java step stops the read
    // (handles taken so far are released) and comes back as false with the reason; values not
    // yet read keep what they had.
    static engine::Status DisplayMetricsAndroidInit();
};

}  // namespace vr
