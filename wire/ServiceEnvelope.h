#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace wire {

// The reply envelope {"status", "data", "message"}. The HTTP status code plays no part.
struct ServiceEnvelope {
    bool parsed = false;                 // the body was a JSON object
    bool success = false;                // "status" is "success"
    std::string status;                  // "status" in text form; empty when absent
    nlohmann::json data;                 // "data" (null when absent)
    std::optional<std::string> message;  // "message" in text form; empty when absent or null

    // The failure code: the message, or empty text.
    std::string Code() const { return message.value_or(std::string()); }

    static ServiceEnvelope Read(std::string_view body);
    // A JSON value in text form: a string unchanged, anything else as compact JSON.
    static std::string TextForm(const nlohmann::json& value);
};

}  // namespace wire
