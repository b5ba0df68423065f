#pragma once

#include <string>

namespace service {

// Bodies of the device requests.
struct ZelkorAPIDeviceInfo {
    // The sign-in body: {"email", "password", "deviceToken"} in that order.
    struct SigninData {
        std::string email;
        std::string password;
        std::string deviceToken;

        std::string ToJson() const;
    };
};

}  // namespace service
