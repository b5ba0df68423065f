/*
 * Holds the HTTP client, clock and joystick source for one runtime. The client is made on demand,
 * and a frame hook then pumps it so that requests can complete.
 */
#include "service/ServiceHost.h"

#include "engine/core/FramePhase.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "platform/SystemUtcClock.h"
#include "service/ServiceSettings.h"

namespace service {

ServiceHost::ServiceHost(engine::Runtime& runtime)
    : runtime_(runtime), clock_(std::make_shared<platform::SystemUtcClock>()) {}

ServiceHost::~ServiceHost() {
    // The hook captures this, so it must go before the host does.
    if (pumpHook_) runtime_.RemoveFrameHook(pumpHook_);
}

ServiceHost& ServiceHost::Of(engine::Runtime& runtime) { return runtime.ClassState<ServiceHost>(); }

platform::HttpClient& ServiceHost::Http() {
    if (!http_) {
        // ServiceSettings is read here, so it must be filled before the first request.
        http_ = std::make_unique<platform::HttpClient>(runtime_.ClassState<ServiceSettings>().http);
        pumpHook_ = runtime_.AddFrameHook(engine::FramePhase::BeforeTimers, [this] {
            if (http_) http_->Pump();
        });
    }
    return *http_;
}

void ServiceHost::SetClock(std::shared_ptr<const platform::UtcClock> clock) {
    // A null clock is ignored because Clock() dereferences the pointer.
    if (clock) clock_ = std::move(clock);
}

std::vector<std::string> ServiceHost::JoystickNames() const {
    if (joysticks_) return joysticks_();
    return runtime_.Get<engine::Input>().GetJoystickNames();
}

void ServiceHost::SetJoystickNames(std::function<std::vector<std::string>()> source) {
    // An empty function brings back the engine's own list.
    joysticks_ = std::move(source);
}

}  // namespace service
