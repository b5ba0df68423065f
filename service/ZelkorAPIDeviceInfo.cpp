#include "service/ZelkorAPIDeviceInfo.h"

#include <nlohmann/json.hpp>

namespace service {

std::string ZelkorAPIDeviceInfo::SigninData::ToJson() const {
    // ordered_json keeps the keys in the order the service reads them.
    nlohmann::ordered_json j;
    j["email"] = email;
    j["password"] = password;
    j["deviceToken"] = deviceToken;
    // Invalid UTF-8 from a text field is replaced rather than thrown on.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace service
