#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace events {

// One recorded usage event; its JSON form (fields in this order) is also the wire form.
struct AppCustomEvent {
    using Text = std::optional<std::string>;  // empty is JSON null

    Text deviceToken;
    std::int32_t eventType = 0;
    Text sessionGuid;
    Text appId;
    Text installationGuid;
    Text userGuid;
    Text advGuid;
    Text googleCID;
    std::array<Text, 10> params;  // param1 .. param10
    std::string createdAt;        // "yyyy-MM-ddTHH:mm:ss.fffZ"

    void AppendJson(std::string& out) const;
    std::string ToJson() const;
    // The compact JSON array of a batch file.
    static std::string BatchJson(const std::vector<AppCustomEvent>& events);
    // The same array cut in recording order into pieces of at most `maxBytes` each (an event
    // larger than that on its own makes a piece of one); each with its number of events.
    static std::vector<std::pair<std::string, size_t>> BatchJsonPieces(
        const std::vector<AppCustomEvent>& events, size_t maxBytes);
    // A JSON string; bytes that are not UTF-8 become U+FFFD so the batch stays valid JSON.
    static void AppendJsonString(std::string& out, std::string_view text);
};

}  // namespace events
