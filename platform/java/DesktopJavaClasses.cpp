/*
 * Fills a bridge with three class definitions whose behaviour is written as lambdas over the
 * engine runtime. A caller goes from the player class's static field to the activity, the window
 * manager and the display, then passes the display a metrics object it constructed itself. The
 * sensor class is constructed with an activity handle; its instance switches tracking on in the
 * runtime's HeadTracking state, which the static matrix call then reads. The lambdas keep a raw
 * runtime pointer, so the runtime must outlive the bridge and the objects made here.
 */
#include "platform/java/DesktopJavaClasses.h"

#include <cmath>
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "platform/headpose/HeadTracking.h"
#include "platform/java/DesktopJavaObject.h"
#include "platform/java/JavaBridge.h"

namespace platform {

namespace {

std::shared_ptr<DesktopJavaObject> MakeDisplay(engine::Runtime& runtime) {
    auto display = std::make_shared<DesktopJavaObject>("android.view.Display");
    engine::Runtime* rt = &runtime;
    display->DefineMethod("getMetrics", [rt](DesktopJavaObject&, const std::vector<JavaValue>& a) {
        // getMetrics fills the object passed in rather than returning one. The pointer, the handle
        // and the class name are tested in that order, so a null handle is rejected before it is
        // dereferenced.
        const JavaObject* target = a.size() == 1 ? std::get_if<JavaObject>(&a[0]) : nullptr;
        if (!target || !*target ||
            (*target)->ClassName() != DesktopJavaClasses::kDisplayMetricsClass)
            return JavaResult::Failure("java.lang.IllegalArgumentException: getMetrics");
        const engine::Screen& s = rt->GetScreen();
        // 160 dpi is Android's baseline density, so a 320 dpi screen gives 2.0.
        const float density = s.dpi / 160.0f;
        JavaInstance& m = **target;
        // A DisplayMetrics this stand-in made takes every one of these fields.
        (void)m.SetField("density", density);
        (void)m.SetField("densityDpi", static_cast<std::int32_t>(std::lround(s.dpi)));
        (void)m.SetField("heightPixels", static_cast<std::int32_t>(s.height));
        (void)m.SetField("widthPixels", static_cast<std::int32_t>(s.width));
        (void)m.SetField("scaledDensity", density);
        (void)m.SetField("xdpi", s.dpi);
        (void)m.SetField("ydpi", s.dpi);
        // The empty variant value plays the part of a Java void return.
        return JavaResult::Success(JavaValue{});
    });
    return display;
}

}  // namespace

void DesktopJavaClasses::Register(JavaBridge& bridge, engine::Runtime& runtime) {
    engine::Runtime* rt = &runtime;

    // One activity per run, as the player class keeps it.
    auto activity = std::make_shared<DesktopJavaObject>("android.app.Activity");
    // The static field's closure shares ownership of this object, so repeated reads of
    // currentActivity give the same handle.
    activity->DefineMethod(
        "getWindowManager", [rt](DesktopJavaObject&, const std::vector<JavaValue>&) {
            // The window manager and display are made anew per call. They hold no screen data;
            // size and dpi are read when getMetrics runs.
            auto wm = std::make_shared<DesktopJavaObject>("android.view.WindowManager");
            wm->DefineMethod("getDefaultDisplay",
                             [rt](DesktopJavaObject&, const std::vector<JavaValue>&) {
                                 return JavaResult::Success(JavaObject(MakeDisplay(*rt)));
                             });
            return JavaResult::Success(JavaObject(wm));
        });
    JavaBridge::ClassDef player;
    player.staticFields["currentActivity"] = [activity]() {
        return JavaValue(JavaObject(activity));
    };
    bridge.RegisterClass(JavaBridge::kPlayerClass, std::move(player));

    JavaBridge::ClassDef metrics;
    metrics.construct = [](const std::vector<JavaValue>& args) {
        if (!args.empty())
            return JavaResult::Failure("java.lang.NoSuchMethodError: DisplayMetrics.<init>");
        auto m = std::make_shared<DesktopJavaObject>(kDisplayMetricsClass);
        // These initial values also fix the field types. SetField refuses unknown names and other
        // types, and getMetrics drops its results, so a field changed here must be changed there
        // as well.
        m->DefineField("density", 0.0f);
        m->DefineField("densityDpi", std::int32_t{0});
        m->DefineField("heightPixels", std::int32_t{0});
        m->DefineField("widthPixels", std::int32_t{0});
        m->DefineField("scaledDensity", 0.0f);
        m->DefineField("xdpi", 0.0f);
        m->DefineField("ydpi", 0.0f);
        return JavaResult::Success(JavaObject(m));
    };
    bridge.RegisterClass(kDisplayMetricsClass, std::move(metrics));

    JavaBridge::ClassDef sensor;
    sensor.construct = [rt](const std::vector<JavaValue>& args) {
        HeadTracking& tracking = rt->Get<HeadTracking>();
        const JavaObject* act = args.size() == 1 ? std::get_if<JavaObject>(&args[0]) : nullptr;
        if (!act || !*act)
            return JavaResult::Failure(
                "java.lang.IllegalArgumentException: SensorClass needs the activity");
        // Tested after the argument, so a bad activity is reported first. A simulated failure
        // leaves before NoteConstructed and is not noted as a construction.
        if (tracking.failConstruction)
            return JavaResult::Failure("java.lang.RuntimeException: sensor service unavailable");
        auto plugin = std::make_shared<DesktopJavaObject>(kSensorClass);
        plugin->DefineMethod("ActivateSensor",
                             [rt](DesktopJavaObject&, const std::vector<JavaValue>&) {
                                 rt->Get<HeadTracking>().Activate();
                                 return JavaResult::Success(true);
                             });
        tracking.NoteConstructed();
        return JavaResult::Success(JavaObject(plugin));
    };
    sensor.staticMethods["getHeadMatrix"] = [rt](const std::vector<JavaValue>&) {
        HeadTracking& tracking = rt->Get<HeadTracking>();
        // Before activation this is a success with an empty vector, not a failure, so callers have
        // to check the length before reading matrix elements.
        if (!tracking.Active()) return JavaResult::Success(std::vector<float>{});
        return JavaResult::Success(tracking.HeadMatrix(rt->GetTime().realtimeSinceStartup));
    };
    bridge.RegisterClass(kSensorClass, std::move(sensor));
}

}  // namespace platform
