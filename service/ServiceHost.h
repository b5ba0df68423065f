#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/UtcClock.h"
#include "platform/http/HttpClient.h"

namespace engine {
class Runtime;
}

namespace service {

// What the service layer takes from its surroundings in one run: the HTTP client (pumped at the
// start of the frame's timer step), the UTC clock and the engine's list of joysticks.
class ServiceHost {
  public:
    explicit ServiceHost(engine::Runtime& runtime);
    ~ServiceHost();
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    static ServiceHost& Of(engine::Runtime& runtime);

    // Made on first use with the HTTP settings of ServiceSettings.
    platform::HttpClient& Http();
    bool HasHttp() const { return http_ != nullptr; }

    const platform::UtcClock& Clock() const { return *clock_; }
    void SetClock(std::shared_ptr<const platform::UtcClock> clock);

    // Names of the connected joysticks: the engine's input unless replaced.
    std::vector<std::string> JoystickNames() const;
    void SetJoystickNames(std::function<std::vector<std::string>()> source);

  private:
    engine::Runtime& runtime_;
    std::unique_ptr<platform::HttpClient> http_;
    std::shared_ptr<const platform::UtcClock> clock_;
    std::function<std::vector<std::string>()> joysticks_;
    int pumpHook_ = 0;
};

}  // namespace service
