#include "service/ServiceEnvelope.h"

namespace service {

namespace {

// Replies are a few levels deep. Copying or printing a value recurses once per level, so a
// deeply nested body (well within the size cap) would overflow the stack: it is refused while
// parsing, before any of it is built.
constexpr int kMaxDepth = 64;

nlohmann::json ParseShallow(std::string_view body) {
    bool tooDeep = false;
    nlohmann::json j = nlohmann::json::parse(
        body,
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth <= kMaxDepth) return true;
            tooDeep = true;
            return false;
        },
        false);
    if (tooDeep) return nlohmann::json(nlohmann::json::value_t::discarded);
    return j;
}

}  // namespace

std::string ServiceEnvelope::TextForm(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

ServiceEnvelope ServiceEnvelope::Read(std::string_view body) {
    ServiceEnvelope e;
    const nlohmann::json j = ParseShallow(body);
    if (j.is_discarded() || !j.is_object()) return e;
    e.parsed = true;
    if (auto it = j.find("status"); it != j.end()) e.status = TextForm(*it);
    e.success = e.status == "success";
    if (auto it = j.find("data"); it != j.end()) e.data = *it;
    if (auto it = j.find("message"); it != j.end() && !it->is_null()) e.message = TextForm(*it);
    return e;
}

}  // namespace service
