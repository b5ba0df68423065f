#pragma once

#include <string_view>

namespace engine {

// Parses JSON from outside (service replies, cached files) refusing nesting deeper than
// `maxDepth`. Copying or printing a value recurses once per level, so a deeply nested document
// well within any size cap would overflow the stack; it is refused while parsing, before any of
// it is built. A refused or unreadable text gives a discarded value; `tooDeep` tells which.
template <class Json>
Json ParseShallowJson(std::string_view text, bool& tooDeep, int maxDepth = 64) {
    tooDeep = false;
    Json j = Json::parse(
        text,
        [&tooDeep, maxDepth](int depth, typename Json::parse_event_t, Json&) {
            if (depth <= maxDepth) return true;
            tooDeep = true;
            return false;
        },
        false);
    if (tooDeep) return Json(Json::value_t::discarded);
    return j;
}

}  // namespace engine
