/*
 * Parses a reply body into envelope fields; anything but a JSON object returns the defaults, with
 * parsed false.
 */
#include "wire/ServiceEnvelope.h"

#include "engine/core/ShallowJson.h"

namespace wire {

std::string ServiceEnvelope::TextForm(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

ServiceEnvelope ServiceEnvelope::Read(std::string_view body) {
    ServiceEnvelope e;
    bool tooDeep = false;
    const nlohmann::json j = engine::ParseShallowJson<nlohmann::json>(body, tooDeep);
    if (j.is_discarded() || !j.is_object()) return e;
    e.parsed = true;
    if (auto it = j.find("status"); it != j.end()) e.status = TextForm(*it);
    // The match is exact: a numeric status 200 becomes "200" and is no success.
    e.success = e.status == "success";
    if (auto it = j.find("data"); it != j.end()) e.data = *it;
    // Without the null test, TextForm would make the message the text "null".
    if (auto it = j.find("message"); it != j.end() && !it->is_null()) e.message = TextForm(*it);
    return e;
}

}  // namespace wire
