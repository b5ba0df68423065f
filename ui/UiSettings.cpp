#include "ui/UiSettings.h"

#include <nlohmann/json.hpp>

namespace ui {

bool UiSettings::Read(const nlohmann::json& config, UiSettings& out, std::string& error) {
    if (!config.is_object()) return error = "the settings must be a JSON object", false;
    UiSettings s = out;
    for (auto [key, field] : {std::pair<const char*, std::string*>{"registerUrl", &s.registerUrl},
                              {"supportAddress", &s.supportAddress},
                              {"advertGameIdAndroid", &s.advertGameIdAndroid},
                              {"advertGameIdIos", &s.advertGameIdIos},
                              {"deviceModel", &s.deviceModel},
                              {"operatingSystem", &s.operatingSystem}}) {
        auto it = config.find(key);
        if (it == config.end()) continue;
        if (!it->is_string()) return error = std::string("\"") + key + "\" must be a string", false;
        *field = it->get<std::string>();
    }
    if (auto it = config.find("advertTestMode"); it != config.end()) {
        if (!it->is_boolean()) return error = "\"advertTestMode\" must be true or false", false;
        s.advertTestMode = it->get<bool>() ? 1 : 0;
    }
    out = std::move(s);
    return true;
}

}  // namespace ui
