#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "wire/EventRecordLayout.h"

namespace devservice {

// One usage event in the app's wire layout; the text fields may be null.
struct EventRecord {
    // The text field names in wire order, "eventType" sitting between the first and second.
    static constexpr auto kTextFields = wire::EventRecordLayout::kTextFields;

    std::int32_t eventType = 0;
    std::array<std::optional<std::string>, 18> texts;

    // The wire object, keys in wire order.
    nlohmann::ordered_json ToJson() const;
};

}  // namespace devservice
