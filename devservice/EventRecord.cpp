/*
 * Builds an event's JSON object by walking the text fields in order, writing null for an unset one
 * and inserting the event type after the layout's given position.
 */
#include "devservice/EventRecord.h"

namespace devservice {

nlohmann::ordered_json EventRecord::ToJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (size_t i = 0; i < kTextFields.size(); ++i) {
        const std::string name(kTextFields[i]);
        out[name] = texts[i] ? nlohmann::ordered_json(*texts[i]) : nlohmann::ordered_json(nullptr);
        if (i == wire::EventRecordLayout::kEventTypeAfter)
            out[std::string(wire::EventRecordLayout::kEventTypeField)] = eventType;
    }
    return out;
}

}  // namespace devservice
