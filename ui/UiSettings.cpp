/*
 * Lays a JSON object over existing settings: a key that is present replaces its field, an absent
 * one leaves it alone. The work is done on a copy that is moved into out at the end, so one value
 * of the wrong type leaves out entirely unchanged.
 */
#include "ui/UiSettings.h"

#include <nlohmann/json.hpp>

namespace ui {

engine::Status UiSettings::Read(const nlohmann::json& config, UiSettings& out) {
    if (!config.is_object()) return engine::Status::Failure("the settings must be a JSON object");
    UiSettings s = out;
    // The pointers lead into the copy s, not into out. Only the first entry spells out the pair
    // type; the others are converted to it.
    for (auto [key, field] : {std::pair<const char*, std::string*>{"registerUrl", &s.registerUrl},
                              {"supportAddress", &s.supportAddress},
                              {"advertGameIdAndroid", &s.advertGameIdAndroid},
                              {"advertGameIdIos", &s.advertGameIdIos},
                              {"deviceModel", &s.deviceModel},
                              {"operatingSystem", &s.operatingSystem}}) {
        auto it = config.find(key);
        if (it == config.end()) continue;
        if (!it->is_string())
            return engine::Status::Failure(std::string("\"") + key + "\" must be a string");
        *field = it->get<std::string>();
    }
    if (auto it = config.find("advertTestMode"); it != config.end()) {
        if (!it->is_boolean())
            return engine::Status::Failure("\"advertTestMode\" must be true or false");
        // A present key gives 0 or 1, so -1 survives only where the key is absent.
        s.advertTestMode = it->get<bool>() ? 1 : 0;
    }
    out = std::move(s);
    return engine::Status::Success();
}

}  // namespace ui
