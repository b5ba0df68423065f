#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/AssetStore.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {

bool Finite(double d) { return std::isfinite(d); }

// Floats per key for a field kind, and how the keys blend; false for kinds clips cannot drive.
bool CurveShape(FieldKind kind, int& width, ClipCurve::Interp& interp) {
    switch (kind) {
        case FieldKind::Float:
            width = 1, interp = ClipCurve::Interp::kLinear;
            return true;
        case FieldKind::Vec2:
            width = 2, interp = ClipCurve::Interp::kLinear;
            return true;
        case FieldKind::Vec3:
            width = 3, interp = ClipCurve::Interp::kLinear;
            return true;
        case FieldKind::Vec4:
            width = 4, interp = ClipCurve::Interp::kLinear;
            return true;
        case FieldKind::Quat:
            width = 4, interp = ClipCurve::Interp::kSlerp;
            return true;
        case FieldKind::Bool:
        case FieldKind::Int:
            width = 1, interp = ClipCurve::Interp::kConstant;
            return true;
        default:
            return false;
    }
}

bool ReadKeys(const nlohmann::json& keys, ClipCurve& c, std::string& error) {
    if (!keys.is_array() || keys.empty())
        return error = "\"keys\" must be a non-empty array", false;
    c.times.reserve(keys.size());
    c.values.reserve(keys.size() * c.width);
    for (size_t k = 0; k < keys.size(); ++k) {
        const auto& key = keys[k];
        std::string where = "key " + std::to_string(k) + ": ";
        if (!key.is_array() || static_cast<int>(key.size()) != c.width + 1)
            return error = where + "expected [time, " + std::to_string(c.width) + " value" +
                           (c.width > 1 ? "s" : "") + "]",
                   false;
        if (!key[0].is_number() || !Finite(key[0].get<double>()))
            return error = where + "time must be a finite number", false;
        float t = key[0].get<float>();
        if (!c.times.empty() && t < c.times.back())
            return error = where + "times must not go backwards", false;
        c.times.push_back(t);
        for (int i = 1; i <= c.width; ++i) {
            const auto& v = key[i];
            if (c.kind == FieldKind::Bool && v.is_boolean()) {
                c.values.push_back(v.get<bool>() ? 1.0f : 0.0f);
            } else if (v.is_number() && Finite(v.get<double>())) {
                c.values.push_back(v.get<float>());
            } else {
                return error = where + "values must be finite numbers" +
                               (c.kind == FieldKind::Bool ? " or true/false" : ""),
                       false;
            }
        }
    }
    return true;
}

bool ReadCurve(const nlohmann::json& j, const TypeRegistry& types, ClipCurve& c,
               std::string& error) {
    if (!j.is_object()) return error = "expected an object", false;
    auto str = [&](const char* key, std::string& out, bool required) {
        auto it = j.find(key);
        if (it == j.end()) {
            if (required) error = std::string("missing \"") + key + "\"";
            return !required;
        }
        if (!it->is_string()) return error = std::string("\"") + key + "\" must be a string", false;
        out = it->get<std::string>();
        return true;
    };
    if (!str("path", c.path, false) || !str("component", c.component, true) ||
        !str("field", c.field, true))
        return false;
    const TypeInfo* type = types.Find(c.component);
    if (!type) return error = "unknown component type '" + c.component + "'", false;
    const FieldInfo* field = type->FindField(c.field);
    if (!field)
        return error = "component '" + c.component + "' has no field '" + c.field + "'", false;
    c.kind = field->kind;
    if (!field->set || !CurveShape(c.kind, c.width, c.interp))
        return error = "field '" + c.component + "." + c.field + "' cannot be animated", false;
    if (c.kind == FieldKind::Quat) {
        // Euler keys by request or by their length.
        bool euler = j.value("euler", false);
        const auto keys = j.find("keys");
        if (!euler && keys != j.end() && keys->is_array() && !keys->empty() &&
            (*keys)[0].is_array() && (*keys)[0].size() == 4)
            euler = true;
        if (euler) c.width = 3, c.interp = ClipCurve::Interp::kEuler;
    }
    auto keys = j.find("keys");
    if (keys == j.end()) return error = "missing \"keys\"", false;
    return ReadKeys(*keys, c, error);
}

bool ReadEvent(const nlohmann::json& j, ClipEvent& e, std::string& error) {
    if (!j.is_object()) return error = "expected an object", false;
    auto time = j.find("time");
    if (time == j.end() || !time->is_number() || !Finite(time->get<double>()))
        return error = "\"time\" must be a finite number", false;
    e.time = time->get<float>();
    auto method = j.find("method");
    if (method == j.end() || !method->is_string() || method->get<std::string>().empty())
        return error = "\"method\" must be a non-empty string", false;
    e.method = method->get<std::string>();
    auto arg = j.find("arg");
    if (arg == j.end() || arg->is_null()) return true;
    if (arg->is_boolean())
        e.arg = CallArg(arg->get<bool>());
    else if (arg->is_number_integer())
        e.arg = CallArg(arg->get<int>());
    else if (arg->is_number() && Finite(arg->get<double>()))
        e.arg = CallArg(arg->get<float>());
    else if (arg->is_string())
        e.arg = CallArg(arg->get<std::string>());
    else
        return error = "\"arg\" must be a number, a string or true/false", false;
    return true;
}

}  // namespace

void ClipCurve::SampleFloats(float t, float* out) const {
    const size_t n = times.size();
    if (n == 0) {
        for (int i = 0; i < width; ++i) out[i] = 0.0f;
        return;
    }
    // First key after t; keys at equal times jump to the later one.
    size_t hi =
        static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    if (hi == 0 || hi == n || interp == Interp::kConstant) {
        size_t k = hi == 0 ? 0 : hi - 1;
        for (int i = 0; i < width; ++i) out[i] = values[k * width + i];
        if (interp == Interp::kEuler) {
            Quat q = Math::FromEuler(Vec3(out[0], out[1], out[2]));
            out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        }
        return;
    }
    size_t lo = hi - 1;
    float span = times[hi] - times[lo];
    float f = span > 0.0f ? (t - times[lo]) / span : 1.0f;
    const float* a = &values[lo * width];
    const float* b = &values[hi * width];
    switch (interp) {
        case Interp::kSlerp: {
            Quat q = Math::Slerp(Math::MakeQuat(a[0], a[1], a[2], a[3]),
                                 Math::MakeQuat(b[0], b[1], b[2], b[3]), f);
            out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
            return;
        }
        case Interp::kEuler: {
            Vec3 e(a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f);
            Quat q = Math::FromEuler(e);
            out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
            return;
        }
        default:
            for (int i = 0; i < width; ++i) out[i] = a[i] + (b[i] - a[i]) * f;
    }
}

FieldValue ClipCurve::Sample(float t) const {
    float v[4] = {0, 0, 0, 0};
    SampleFloats(t, v);
    return ToValue(kind, v);
}

FieldValue ClipCurve::ToValue(FieldKind kind, const float* v) {
    switch (kind) {
        case FieldKind::Float:
            return v[0];
        case FieldKind::Int:
            return static_cast<int>(std::lround(v[0]));
        case FieldKind::Bool:
            return v[0] > 0.5f;
        case FieldKind::Vec2:
            return Vec2(v[0], v[1]);
        case FieldKind::Vec3:
            return Vec3(v[0], v[1], v[2]);
        case FieldKind::Vec4:
            return Vec4(v[0], v[1], v[2], v[3]);
        case FieldKind::Quat:
            return Math::MakeQuat(v[0], v[1], v[2], v[3]);
        default:
            return {};
    }
}

void AnimationClip::AddEvent(ClipEvent event) {
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const ClipEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j,
                                                       const TypeRegistry& types,
                                                       const std::string& defaultName,
                                                       std::string& error) {
    if (!j.is_object()) return error = "a clip must be a JSON object", nullptr;
    auto clip = std::make_shared<AnimationClip>();
    clip->name_ = defaultName;
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string() || it->get<std::string>().empty())
            return error = "\"name\" must be a non-empty string", nullptr;
        clip->name_ = it->get<std::string>();
    }
    auto length = j.find("length");
    if (length == j.end() || !length->is_number() || !Finite(length->get<double>()) ||
        length->get<double>() < 0.0)
        return error = "\"length\" must be a number of seconds, 0 or more", nullptr;
    clip->length_ = length->get<float>();
    std::string wrap = "once";
    if (auto it = j.find("wrap"); it != j.end()) {
        if (!it->is_string()) return error = "\"wrap\" must be \"once\" or \"loop\"", nullptr;
        wrap = it->get<std::string>();
    }
    if (wrap == "once") {
        clip->wrap_ = ClipWrap::kOnce;
    } else if (wrap == "loop") {
        clip->wrap_ = ClipWrap::kLoop;
        if (clip->length_ <= 0.0f) return error = "a looping clip needs a length above 0", nullptr;
    } else {
        return error = "\"wrap\" must be \"once\" or \"loop\", not \"" + wrap + "\"", nullptr;
    }
    if (auto it = j.find("curves"); it != j.end()) {
        if (!it->is_array()) return error = "\"curves\" must be an array", nullptr;
        for (size_t i = 0; i < it->size(); ++i) {
            ClipCurve c;
            if (!ReadCurve((*it)[i], types, c, error)) {
                error = "curve " + std::to_string(i) + ": " + error;
                return nullptr;
            }
            clip->curves_.push_back(std::move(c));
        }
    }
    if (auto it = j.find("events"); it != j.end()) {
        if (!it->is_array()) return error = "\"events\" must be an array", nullptr;
        for (size_t i = 0; i < it->size(); ++i) {
            ClipEvent e;
            if (!ReadEvent((*it)[i], e, error)) {
                error = "event " + std::to_string(i) + ": " + error;
                return nullptr;
            }
            // It would never fire.
            if (e.time < 0.0f || e.time > clip->length_) {
                error = "event " + std::to_string(i) + ": time " + std::to_string(e.time) +
                        " is outside the clip (0 to " + std::to_string(clip->length_) + " s)";
                return nullptr;
            }
            clip->AddEvent(std::move(e));
        }
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::Parse(const std::string& text,
                                                    const TypeRegistry& types,
                                                    const std::string& defaultName,
                                                    std::string& error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return error = "malformed JSON", nullptr;
    return FromJson(j, types, defaultName, error);
}

std::shared_ptr<AnimationClip> AnimationClip::Load(AssetStore& store, const std::string& path,
                                                   std::string& error) {
    std::string text;
    if (!store.ReadText(path, text, error)) return nullptr;
    std::string name = std::filesystem::path(path).stem().string();
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return error = "malformed JSON", nullptr;
    auto clip = FromJson(j, store.GetRuntime().Types(), name, error);
    if (!clip || !j.contains("include")) return clip;
    // The curves of other clips (a model's animations) below a path, so a cue clip keeps its
    // own name, length and events while a model's limbs move with it.
    const nlohmann::json& inc = j["include"];
    if (!inc.is_array()) return error = "\"include\" must be an array", nullptr;
    for (size_t i = 0; i < inc.size(); ++i) {
        const std::string label = "include " + std::to_string(i) + ": ";
        const nlohmann::json& e = inc[i];
        if (!e.is_object() || !e.contains("clip") || !e["clip"].is_string())
            return error = label + "needs a \"clip\" path", nullptr;
        std::string below;
        if (e.contains("path")) {
            if (!e["path"].is_string()) return error = label + "\"path\" must be a string", nullptr;
            below = e["path"].get<std::string>();
        }
        // Paths (in the included clip) left to something else, e.g. a joint a script turns.
        std::vector<std::string> without;
        if (e.contains("without")) {
            if (!e["without"].is_array())
                return error = label + "\"without\" must be an array of paths", nullptr;
            for (const auto& w : e["without"]) {
                if (!w.is_string())
                    return error = label + "\"without\" must be an array of paths", nullptr;
                without.push_back(w.get<std::string>());
            }
        }
        auto other = store.Load<AnimationClip>(e["clip"].get<std::string>());
        if (!other)
            return error = label + "clip '" + e["clip"].get<std::string>() + "' did not load",
                   nullptr;
        for (ClipCurve c : other->Curves()) {
            if (std::find(without.begin(), without.end(), c.path) != without.end()) continue;
            if (!below.empty()) c.path = c.path.empty() ? below : below + "/" + c.path;
            clip->AddCurve(std::move(c));
        }
    }
    return clip;
}

}  // namespace engine
