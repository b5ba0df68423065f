#include "app/ViewerScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/JsonFile.h"

namespace app {

std::optional<ViewerScript> ViewerScript::Parse(const std::string& text, std::string& error,
                                                const std::string& name) {
    const auto parsed = JsonFile::Parse(text, name, error);
    if (!parsed) return std::nullopt;
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) {
        error = name + ": is not a JSON object (a script is {\"steps\": [...]})";
        return std::nullopt;
    }
    auto steps = doc.find("steps");
    if (steps == doc.end() || !steps->is_array()) {
        error = name + ": has no \"steps\" array";
        return std::nullopt;
    }
    ViewerScript script;
    for (size_t i = 0; i < steps->size(); ++i) {
        const auto& s = (*steps)[i];
        const std::string where = name + ": step " + std::to_string(i);
        if (!s.is_object()) {
            error = where + " is not an object";
            return std::nullopt;
        }
        Step step;
        auto at = s.find("at");
        if (at == s.end() || !at->is_number() || !std::isfinite(at->get<double>()) ||
            at->get<double>() < 0) {
            error = where + ": \"at\" must be a time in seconds, 0 or more";
            return std::nullopt;
        }
        step.at = at->get<double>();
        bool any = false;
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& k = it.key();
            if (k == "at") continue;
            if (k == "yaw" || k == "pitch") {
                if (!it->is_number() || !std::isfinite(it->get<double>())) {
                    error = where + ": \"" + k + "\" must be a number of degrees";
                    return std::nullopt;
                }
                (k == "yaw" ? step.yaw : step.pitch) = it->get<float>();
            } else if (k == "lookAt" || k == "key" || k == "press" || k == "into" || k == "when" ||
                       k == "whenGone") {
                if (!it->is_string() || it->get<std::string>().empty()) {
                    error = where + ": \"" + k + "\" must be a name";
                    return std::nullopt;
                }
                (k == "lookAt"     ? step.lookAt
                 : k == "key"      ? step.key
                 : k == "press"    ? step.press
                 : k == "when"     ? step.when
                 : k == "whenGone" ? step.whenGone
                                   : step.into) = it->get<std::string>();
            } else if (k == "autopilot") {
                if (!it->is_boolean()) {
                    error = where + ": \"autopilot\" must be true or false";
                    return std::nullopt;
                }
                step.autopilot = it->get<bool>();
            } else if (k == "tapAt") {
                const bool point = it->is_array() && it->size() == 2 &&
                                   std::all_of(it->begin(), it->end(), [](const auto& v) {
                                       return v.is_number() && v.template get<double>() >= 0 &&
                                              v.template get<double>() <= 1;
                                   });
                if (!point) {
                    error = where + ": \"tapAt\" must be [x, y], fractions of the screen";
                    return std::nullopt;
                }
                step.tapAt = std::array<float, 2>{(*it)[0].get<float>(), (*it)[1].get<float>()};
            } else if (k == "type") {
                if (!it->is_string()) {
                    error = where + ": \"type\" must be text";
                    return std::nullopt;
                }
                step.typeText = it->get<std::string>();
            } else if (k == "tap") {
                if (!it->is_boolean()) {
                    error = where + ": \"tap\" must be true or false";
                    return std::nullopt;
                }
                step.tap = it->get<bool>();
            } else {
                error = where + ": unknown field \"" + k + "\"";
                return std::nullopt;
            }
            any = true;
        }
        if (!any) {
            error = where + " does nothing";
            return std::nullopt;
        }
        if (s.contains("type") != s.contains("into")) {
            error = where + ": \"type\" and \"into\" go together";
            return std::nullopt;
        }
        script.steps_.push_back(std::move(step));
    }
    std::stable_sort(script.steps_.begin(), script.steps_.end(),
                     [](const Step& a, const Step& b) { return a.at < b.at; });
    return script;
}

std::optional<ViewerScript> ViewerScript::Load(const std::string& path, std::string& error) {
    std::string text;
    if (!JsonFile::Read(path, "the viewer script", error, &text)) return std::nullopt;
    return Parse(text, error, path);
}

}  // namespace app
