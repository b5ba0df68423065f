/*
 * Starts the Java head sensor plugin on the component's first run: it fetches the current
 * activity, hands it to the plugin's constructor and then asks the new object to activate. Each
 * step needs the result of the one before. A failed lookup or construction is logged and ends the
 * start-up with `_ao` unset, while a failed activation is only logged and leaves the object in
 * `_ao`.
 */
#include "vr/VRSensor.h"

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeBuilder.h"
#include "platform/java/JavaBridge.h"

namespace vr {

void VRSensor::Describe(engine::TypeBuilder<VRSensor>&) {}

void VRSensor::OnFirstRun() {
    engine::Runtime& rt = GetRuntime();
    rt.GetScreen().sleepTimeout = engine::Screen::kNeverSleep;
    Owner().SetSurvivesLoads();
    platform::JavaBridge& bridge = rt.Get<platform::JavaBridge>();
    jc = platform::JavaBridge::kPlayerClass;
    auto activity = bridge.GetStaticField(jc, "currentActivity");
    if (!activity.IsOk()) {
        rt.GetLog().Warning("VRSensor: no activity: " + activity.Error());
        return;
    }
    auto plugin = bridge.NewObject(kPluginClass, {activity.Value()});
    if (!plugin.IsOk()) {
        rt.GetLog().Warning("VRSensor: the sensor plugin did not start: " + plugin.Error());
        return;
    }
    _ao = platform::ObjectOf(plugin);
    if (auto activated = bridge.Call(_ao, "ActivateSensor"); !activated)
        rt.GetLog().Warning("VRSensor: the sensor did not activate: " + activated.Error());
}

}  // namespace vr
