#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace wire {

// A usage event record as the app writes it and the service reads it: one JSON object with
// these fields in this order, "eventType" a number and every other field a string or null.
struct EventRecordLayout {
    static constexpr std::string_view kEventTypeField = "eventType";
    // The text fields in wire order; "eventType" sits right after the first.
    static constexpr std::array<std::string_view, 18> kTextFields = {
        "deviceToken", "sessionGuid", "appId",  "installationGuid", "userGuid", "advGuid",
        "googleCID",   "param1",      "param2", "param3",           "param4",   "param5",
        "param6",      "param7",      "param8", "param9",           "param10",  "createdAt"};
    static constexpr std::size_t kEventTypeAfter = 0;
    static constexpr std::size_t kFirstParam = 7;
    static constexpr std::size_t kParamCount = 10;
    static constexpr std::size_t kCreatedAt = 17;
};

}  // namespace wire
