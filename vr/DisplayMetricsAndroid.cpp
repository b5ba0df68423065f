#include "vr/DisplayMetricsAndroid.h"

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "platform/java/DesktopJavaClasses.h"
#include "platform/java/JavaBridge.h"

namespace vr {

namespace {

DisplayMetricsAndroid::Fields& Writable() {
    return engine::Runtime::Current().ClassState<DisplayMetricsAndroid::Fields>();
}

template <class T>
bool Read(platform::JavaBridge& bridge, const platform::JavaObject& metrics, const char* field,
          T& out, std::string& error) {
    auto r = bridge.GetField(metrics, field);
    const T* v = r.ok ? std::get_if<T>(&r.value) : nullptr;
    if (!v) {
        error = r.ok ? std::string("field ") + field + " has an unexpected type" : r.error;
        return false;
    }
    out = *v;
    return true;
}

}  // namespace

const DisplayMetricsAndroid::Fields& DisplayMetricsAndroid::Values() { return Writable(); }

bool DisplayMetricsAndroid::DisplayMetricsAndroidInit(std::string& error) {
    engine::Runtime& rt = engine::Runtime::Current();
    if (rt.App().GetPlatform() != engine::Platform::Android) return true;
    platform::JavaBridge& bridge = rt.Get<platform::JavaBridge>();
    // Handles are released when these go out of scope, on every path.
    auto activity = bridge.GetStaticField(platform::JavaBridge::kPlayerClass, "currentActivity");
    if (!activity.ok || !activity.Object()) {
        error = activity.ok ? "no current activity" : activity.error;
        return false;
    }
    auto metrics = bridge.NewObject(platform::DesktopJavaClasses::kDisplayMetricsClass);
    if (!metrics.ok) {
        error = metrics.error;
        return false;
    }
    auto wm = bridge.Call(activity.Object(), "getWindowManager");
    if (!wm.ok || !wm.Object()) {
        error = wm.ok ? "no window manager" : wm.error;
        return false;
    }
    auto display = bridge.Call(wm.Object(), "getDefaultDisplay");
    if (!display.ok || !display.Object()) {
        error = display.ok ? "no default display" : display.error;
        return false;
    }
    auto got = bridge.Call(display.Object(), "getMetrics", {platform::JavaValue(metrics.Object())});
    if (!got.ok) {
        error = got.error;
        return false;
    }
    Fields& f = Writable();
    const auto& m = metrics.Object();
    return Read(bridge, m, "density", f.Density, error) &&
           Read(bridge, m, "densityDpi", f.DensityDPI, error) &&
           Read(bridge, m, "heightPixels", f.HeightPixels, error) &&
           Read(bridge, m, "widthPixels", f.WidthPixels, error) &&
           Read(bridge, m, "scaledDensity", f.ScaledDensity, error) &&
           Read(bridge, m, "xdpi", f.XDPI, error) && Read(bridge, m, "ydpi", f.YDPI, error);
}

}  // namespace vr
