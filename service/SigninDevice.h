#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Sequence.h"

namespace service {

class ZelkorAPI;

// Signs the device in with a user's e-mail and password. onFail receives the service's failure
// code (empty when there is none) and, when no response came, the transport error.
using SigninFail =
    std::function<void(const std::string& code, const std::optional<std::string>& transportError)>;

// On success the device status is recorded and the user's information is fetched through a
// request chain on the client's object; onSuccess runs after that step whatever its outcome.
// The password goes into the request body only: it is never logged.
engine::Sequence SigninDevice(ZelkorAPI& api, std::string email, std::string password,
                              std::function<void()> onSuccess, SigninFail onFail);

}  // namespace service
