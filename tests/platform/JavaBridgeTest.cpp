/*
 * Drives the Java bridge as calling code would: find a class or object, call its methods or read
 * its fields, then unwrap the variant in the result. The tests that use the runtime's own bridge
 * first set up the screen or the head tracking and then look through the bridge, which shows that
 * the desktop classes read that shared state. Failures are expected as result values carrying
 * Java-style error text, not as C++ exceptions.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "platform/headpose/HeadTracking.h"
#include "platform/headpose/ManualHeadPose.h"
#include "platform/java/DesktopJavaClasses.h"
#include "platform/java/JavaBridge.h"
#include "tests/platform/RunModules.h"

namespace {

using platform::DesktopJavaClasses;
using platform::JavaBridge;
using platform::JavaObject;
using platform::JavaResult;
using platform::JavaValue;
using platform::ObjectOf;

engine::RuntimeOptions Quiet() {
    engine::RuntimeOptions o;
    o.logToStderr = false;
    return o;
}

TEST(JavaBridge, DisplayMetricsChainReadsTheScreen) {
    engine::Runtime rt(Quiet(), RunModules());
    rt.GetScreen().dpi = 320;
    rt.GetScreen().width = 1920;
    rt.GetScreen().height = 1080;
    JavaBridge& bridge = rt.Get<JavaBridge>();

    auto activity = bridge.GetStaticField(JavaBridge::kPlayerClass, "currentActivity");
    ASSERT_TRUE(activity.IsOk()) << activity.Error();
    auto metrics = bridge.NewObject(DesktopJavaClasses::kDisplayMetricsClass);
    ASSERT_TRUE(metrics.IsOk()) << metrics.Error();
    auto wm = bridge.Call(ObjectOf(activity), "getWindowManager");
    ASSERT_TRUE(wm.IsOk()) << wm.Error();
    auto display = bridge.Call(ObjectOf(wm), "getDefaultDisplay");
    ASSERT_TRUE(display.IsOk()) << display.Error();
    // The values come back through the argument: getMetrics fills the object passed in, which is
    // why it is created beforehand and read afterwards.
    ASSERT_TRUE(
        bridge.Call(ObjectOf(display), "getMetrics", {JavaValue(ObjectOf(metrics))}).IsOk());

    auto read = [&](const char* field) {
        return bridge.GetField(ObjectOf(metrics), field).Value();
    };
    // std::get also checks the type: a right number held as the wrong alternative throws, so xdpi
    // and density must be floats and the other three 32-bit integers.
    EXPECT_EQ(std::get<float>(read("xdpi")), 320.0f);
    // Android's baseline density is 160 dpi, so 320 dpi gives 320 / 160 = 2.
    EXPECT_EQ(std::get<float>(read("density")), 2.0f);
    EXPECT_EQ(std::get<std::int32_t>(read("densityDpi")), 320);
    EXPECT_EQ(std::get<std::int32_t>(read("widthPixels")), 1920);
    EXPECT_EQ(std::get<std::int32_t>(read("heightPixels")), 1080);
}

TEST(JavaBridge, FailuresComeBackAsValues) {
    engine::Runtime rt(Quiet(), RunModules());
    // Separate from the runtime's bridge, so the class registered below stays out of the shared
    // one.
    JavaBridge bridge;
    JavaBridge::ClassDef throwing;
    // The bridge must catch this exception and carry its text into a RuntimeException error.
    throwing.staticMethods["boom"] = [](const std::vector<JavaValue>&) -> JavaResult {
        throw std::runtime_error("stand-in broke");
    };
    // Reports success but with a default-made value, which NewObject must still turn down as an
    // InstantiationException.
    throwing.construct = [](const std::vector<JavaValue>&) {
        return JavaResult::Success(JavaValue{});
    };
    bridge.RegisterClass("x.Throwing", throwing);

    struct Case {
        JavaResult result;
        std::string error;
    };
    // The calls run while this array is being initialised, so the class has to be registered
    // before it; the loop only compares the stored results.
    const Case cases[] = {
        {bridge.NewObject("x.Missing"), "java.lang.ClassNotFoundException: x.Missing"},
        {bridge.GetStaticField("x.Throwing", "f"), "java.lang.NoSuchFieldError: x.Throwing.f"},
        {bridge.CallStatic("x.Throwing", "nope"), "java.lang.NoSuchMethodError: x.Throwing.nope"},
        {bridge.CallStatic("x.Throwing", "boom"), "java.lang.RuntimeException: stand-in broke"},
        {bridge.NewObject("x.Throwing"), "java.lang.InstantiationException: x.Throwing"},
        {bridge.Call(nullptr, "m"), "java.lang.NullPointerException"},
        {bridge.GetField(nullptr, "f"), "java.lang.NullPointerException"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.result.IsOk());
        // The whole text must match, so the exception name and the class and member after it are
        // part of what callers can rely on.
        EXPECT_EQ(c.result.Error(), c.error);
    }
}

TEST(SensorStandIn, StartsWithTheActivityAndReportsTheHead) {
    engine::Runtime rt(Quiet(), RunModules());
    JavaBridge& bridge = rt.Get<JavaBridge>();
    auto pose = std::make_shared<platform::ManualHeadPose>();
    pose->SetYawPitchRoll(30, 10);
    rt.Get<platform::HeadTracking>().SetSource(pose);

    // The constructor needs the activity as its argument, so a call without one must fail.
    EXPECT_FALSE(bridge.NewObject(DesktopJavaClasses::kSensorClass).IsOk());
    auto activity = ObjectOf(bridge.GetStaticField(JavaBridge::kPlayerClass, "currentActivity"));
    auto plugin = bridge.NewObject(DesktopJavaClasses::kSensorClass, {JavaValue(activity)});
    ASSERT_TRUE(plugin.IsOk()) << plugin.Error();

    // Before activation the call succeeds but gives an empty vector, so a caller has to look at
    // the size and not just at the status.
    auto before = bridge.CallStatic(ObjectOf(plugin), "getHeadMatrix");
    ASSERT_TRUE(before.IsOk());
    EXPECT_TRUE(std::get<std::vector<float>>(before.Value()).empty());

    auto activated = bridge.Call(ObjectOf(plugin), "ActivateSensor");
    ASSERT_TRUE(activated.IsOk());
    auto m = bridge.CallStatic(ObjectOf(plugin), "getHeadMatrix");
    ASSERT_TRUE(m.IsOk());
    // Compared without a tolerance against HeadTracking's own conversion of the same pose, so the
    // plugin has to go through the same arithmetic.
    EXPECT_EQ(std::get<std::vector<float>>(m.Value()),
              platform::HeadTracking::PluginMatrix(pose->Orientation(0)));
}

TEST(SensorStandIn, ConstructionFailureIsReported) {
    engine::Runtime rt(Quiet(), RunModules());
    // Set before the plugin is created, because it is the construction that has to fail.
    rt.Get<platform::HeadTracking>().failConstruction = true;
    JavaBridge& bridge = rt.Get<JavaBridge>();
    auto activity = ObjectOf(bridge.GetStaticField(JavaBridge::kPlayerClass, "currentActivity"));
    auto plugin = bridge.NewObject(DesktopJavaClasses::kSensorClass, {JavaValue(activity)});
    EXPECT_FALSE(plugin.IsOk());
    // ObjectOf must accept a failed result too and give an empty object for it.
    EXPECT_FALSE(ObjectOf(plugin));
}

}  // namespace
