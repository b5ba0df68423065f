/*
 * Copies Android's display metrics into per-runtime state through the Java bridge.
 * DisplayMetricsAndroidInit goes from the current activity to its window manager and default
 * display, has that display fill a new metrics object, and reads the fields one by one. The
 * getters return whatever was last stored, so they give 0 until that call has succeeded in reading
 * a field.
 */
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
engine::Status Read(platform::JavaBridge& bridge, const platform::JavaObject& metrics,
                    const char* field, T& out) {
    auto r = bridge.GetField(metrics, field);
    if (!r) return r.AsStatus();
    // The Java value must hold exactly type T, with no conversion between int and float. On a
    // mismatch or a failed lookup, out is left unchanged.
    const T* v = std::get_if<T>(&r.Value());
    if (!v)
        return engine::Status::Failure(std::string("field ") + field + " has an unexpected type");
    out = *v;
    return engine::Status::Success();
}

}  // namespace

const DisplayMetricsAndroid::Fields& DisplayMetricsAndroid::Values() { return Writable(); }

engine::Status DisplayMetricsAndroid::DisplayMetricsAndroidInit() {
    engine::Runtime& rt = engine::Runtime::Current();
    // Success here does not mean values were read: on other platforms they stay as they are.
    if (rt.App().GetPlatform() != engine::Platform::Android) return engine::Status::Success();
    platform::JavaBridge& bridge = rt.Get<platform::JavaBridge>();
    // Handles are released when these go out of scope, on every path.
    auto activity = bridge.GetStaticField(platform::JavaBridge::kPlayerClass, "currentActivity");
    // A lookup can succeed and still yield a null object. That case carries no error text, so it
    // gets its own message; the window manager and display checks below work the same way.
    if (!activity.IsOk() || !platform::ObjectOf(activity)) {
        return engine::Status::Failure(activity.IsOk() ? "no current activity" : activity.Error());
    }
    auto metrics = bridge.NewObject(platform::DesktopJavaClasses::kDisplayMetricsClass);
    if (!metrics.IsOk()) {
        return metrics.AsStatus();
    }
    auto wm = bridge.Call(platform::ObjectOf(activity), "getWindowManager");
    if (!wm.IsOk() || !platform::ObjectOf(wm)) {
        return engine::Status::Failure(wm.IsOk() ? "no window manager" : wm.Error());
    }
    auto display = bridge.Call(platform::ObjectOf(wm), "getDefaultDisplay");
    if (!display.IsOk() || !platform::ObjectOf(display)) {
        return engine::Status::Failure(display.IsOk() ? "no default display" : display.Error());
    }
    // getMetrics delivers its data by filling the object passed in, so metrics has to exist before
    // this call and its fields are read only afterwards.
    auto got = bridge.Call(platform::ObjectOf(display), "getMetrics",
                           {platform::JavaValue(platform::ObjectOf(metrics))});
    if (!got.IsOk()) {
        return got.AsStatus();
    }
    Fields& f = Writable();
    const auto& m = platform::ObjectOf(metrics);
    // In this order, stopping at the first field that cannot be read.
    engine::Status read = Read(bridge, m, "density", f.Density);
    // Each read runs only if the one before succeeded. If heightPixels fails, density and
    // densityDpi are already new while the remaining fields keep their earlier values.
    if (read) read = Read(bridge, m, "densityDpi", f.DensityDPI);
    if (read) read = Read(bridge, m, "heightPixels", f.HeightPixels);
    if (read) read = Read(bridge, m, "widthPixels", f.WidthPixels);
    if (read) read = Read(bridge, m, "scaledDensity", f.ScaledDensity);
    if (read) read = Read(bridge, m, "xdpi", f.XDPI);
    if (read) read = Read(bridge, m, "ydpi", f.YDPI);
    return read;
}

}  // namespace vr
