#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace service {

// What the service client asks of the usage-event tracker (which lives in a library above
// this one and registers itself with ZelkorAPI::SetUsageEvents through this interface).
class IUsageEvents {
  public:
    virtual ~IUsageEvents() = default;
    virtual void StartSessionEvent() = 0;
    virtual void SendCustomEvent(std::int32_t eventType,
                                 const std::vector<std::optional<std::string>>& eventParams,
                                 std::string_view advGuid) = 0;
    virtual void SetLockSendEvents(bool locked) = 0;
};

}  // namespace service
