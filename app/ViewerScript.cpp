#include "app/ViewerScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/JsonFile.h"
#include "engine/input/ScriptedInput.h"

namespace app {

namespace {

bool ReadRecorded(const nlohmann::json& r, const std::string& name, ViewerScript::Recorded& out,
                  std::string& error) {
    const std::string where = name + ": \"recorded\"";
    if (!r.is_object()) {
        error = where + " is not an object";
        return false;
    }
    for (auto it = r.begin(); it != r.end(); ++it) {
        const std::string& k = it.key();
        const auto bad = [&](const char* what) {
            error = where + ": \"" + k + "\" must be " + what;
            return false;
        };
        if (k == "seed") {
            if (!it->is_number_unsigned() || it->get<uint64_t>() > 0xffffffffu)
                return bad("a whole number, 0 or more");
            out.seed = it->get<unsigned>();
        } else if (k == "fixedStep") {
            if (!it->is_number() || !(it->get<double>() > 0) || it->get<double>() > 1)
                return bad("a step of seconds, at most 1");
            out.fixedStep = it->get<double>();
        } else if (k == "width" || k == "height") {
            if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > 16384)
                return bad("a size in pixels");
            (k == "width" ? out.width : out.height) = it->get<int>();
        } else if (k == "noGyro") {
            if (!it->is_boolean()) return bad("true or false");
            out.noGyro = it->get<bool>();
        } else if (k == "language") {
            if (!it->is_string()) return bad("a language name");
            out.language = it->get<std::string>();
        } else {
            error = where + ": unknown field \"" + k + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<ViewerScript> ViewerScript::Parse(const std::string& text, std::string& error,
                                                const std::string& name) {
    const auto parsed = JsonFile::Parse(text, name);
    if (!parsed) return error = parsed.Error(), std::nullopt;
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
        auto frame = s.find("frame");
        if (frame != s.end()) {
            if (!frame->is_number_integer() || frame->get<int64_t>() < 1) {
                error = where + ": \"frame\" must be a frame number, 1 or more";
                return std::nullopt;
            }
            if (at != s.end()) {
                error = where + ": has both \"at\" and \"frame\"; give one";
                return std::nullopt;
            }
            step.frame = frame->get<int64_t>();
            if (auto t = s.find("time"); t != s.end() && !t->is_number()) {
                error = where + ": \"time\" must be a number of seconds";
                return std::nullopt;
            }
        } else if (at == s.end() || !at->is_number() || !std::isfinite(at->get<double>()) ||
                   at->get<double>() < 0) {
            error = where + ": \"at\" must be a time in seconds, 0 or more";
            return std::nullopt;
        } else {
            step.at = at->get<double>();
        }
        if (i > 0 && (step.frame > 0) != (script.steps_.front().frame > 0)) {
            error = where + ": a script counts in seconds (\"at\") or in frames (\"frame\"), " +
                    "not both";
            return std::nullopt;
        }
        bool any = false;
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& k = it.key();
            if (k == "at" || k == "frame" || (k == "time" && step.frame > 0)) continue;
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
            } else if (k == "input") {
                std::string why;
                if (!engine::ScriptedInput::CheckEntry(it->dump(), why)) {
                    error = where + ": \"input\" " + why;
                    return std::nullopt;
                }
                step.input = it->dump();
            } else if (k == "reply") {
                if (!it->is_number_unsigned() || it->get<uint64_t>() == 0) {
                    error = where + ": \"reply\" must be a request number, 1 or more";
                    return std::nullopt;
                }
                step.reply = it->get<uint64_t>();
            } else if (k == "recentre") {
                if (!it->is_boolean()) {
                    error = where + ": \"recentre\" must be true or false";
                    return std::nullopt;
                }
                step.recentre = it->get<bool>();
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
    std::stable_sort(script.steps_.begin(), script.steps_.end(), [](const Step& a, const Step& b) {
        return a.frame > 0 ? a.frame < b.frame : a.at < b.at;
    });
    if (auto r = doc.find("recorded"); r != doc.end()) {
        if (!ReadRecorded(*r, name, script.recorded_.emplace(), error)) return std::nullopt;
    }
    return script;
}

std::optional<ViewerScript> ViewerScript::Load(const std::string& path, std::string& error) {
    std::string text;
    if (auto read = JsonFile::Read(path, "the viewer script", &text); !read)
        return error = read.Error(), std::nullopt;
    return Parse(text, error, path);
}

}  // namespace app
