#pragma once

#include <string>

#include "engine/core/Component.h"
#include "platform/java/JavaValue.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace vr {

// The link to the phone's head sensor plugin; its object lives for the whole run.
class VRSensor : public engine::Component {
  public:
    static constexpr const char* kPluginClass = "com.zelkor.zelkorsdk.SensorClass";
    static void Describe(engine::TypeBuilder<VRSensor>& t);

    platform::JavaObject _ao;  // the plugin object; empty until started or when it failed
    std::string jc;            // the engine's Java player class

    void OnFirstRun() override;
};

}  // namespace vr
