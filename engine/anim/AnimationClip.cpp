/*
 * Reads animation clips from JSON and samples their curves. Load fetches the text, FromJson checks
 * it and builds the clip through ReadCurve, ReadKeys and ReadEvent, and Load then merges in the
 * curves of included clips. Curves are checked against the registered component types, so those
 * must be registered before a clip is read. Keys lie in two flat arrays: key k has its time in
 * times[k] and its floats from values[k * width] on, a layout ReadKeys writes and SampleFloats
 * relies on.
 */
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
    // Int and Bool hold instead of blending, so a whole number never passes through fractions. A
    // Quat starts out as four floats with slerp; ReadCurve may switch it to euler.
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

// Needs c.kind and c.width settled first, since they decide what a key looks like. A failure
// leaves the keys read so far in c, so the caller must drop it.
Status ReadKeys(const nlohmann::json& keys, ClipCurve& c) {
    if (!keys.is_array() || keys.empty())
        return Status::Failure("\"keys\" must be a non-empty array");
    c.times.reserve(keys.size());
    c.values.reserve(keys.size() * c.width);
    for (size_t k = 0; k < keys.size(); ++k) {
        const auto& key = keys[k];
        const std::string where = "key " + std::to_string(k) + ": ";
        if (!key.is_array() || static_cast<int>(key.size()) != c.width + 1)
            return Status::Failure(where + "expected [time, " + std::to_string(c.width) + " value" +
                                   (c.width > 1 ? "s" : "") + "]");
        if (!key[0].is_number() || !Finite(key[0].get<double>()))
            return Status::Failure(where + "time must be a finite number");
        float t = key[0].get<float>();
        // Sampling does a binary search over the times, so they must be sorted. Equal times are
        // allowed and make a jump: [1, 5] followed by [1, 9] ends one ramp at 5 and starts the
        // next at 9.
        if (!c.times.empty() && t < c.times.back())
            return Status::Failure(where + "times must not go backwards");
        c.times.push_back(t);
        for (int i = 1; i <= c.width; ++i) {
            const auto& v = key[i];
            // Only Bool fields take true and false, stored as 1 and 0; an Int field needs numbers.
            if (c.kind == FieldKind::Bool && v.is_boolean()) {
                c.values.push_back(v.get<bool>() ? 1.0f : 0.0f);
            } else if (v.is_number() && Finite(v.get<double>())) {
                c.values.push_back(v.get<float>());
            } else {
                return Status::Failure(where + "values must be finite numbers" +
                                       (c.kind == FieldKind::Bool ? " or true/false" : ""));
            }
        }
    }
    return {};
}

Status ReadCurve(const nlohmann::json& j, const TypeRegistry& types, ClipCurve& c) {
    if (!j.is_object()) return Status::Failure("expected an object");
    auto str = [&](const char* key, std::string& out, bool required) {
        auto it = j.find(key);
        if (it == j.end())
            return required ? Status::Failure(std::string("missing \"") + key + "\"")
                            : Status::Success();
        if (!it->is_string())
            return Status::Failure(std::string("\"") + key + "\" must be a string");
        out = it->get<std::string>();
        return Status::Success();
    };
    // All three strings are read before the loop looks at the results, and the first failure in
    // this order is the one reported.
    for (Status read : {str("path", c.path, false), str("component", c.component, true),
                        str("field", c.field, true)})
        if (!read) return read;
    const TypeInfo* type = types.Find(c.component);
    if (!type) return Status::Failure("unknown component type '" + c.component + "'");
    const FieldInfo* field = type->FindField(c.field);
    if (!field)
        return Status::Failure("component '" + c.component + "' has no field '" + c.field + "'");
    c.kind = field->kind;
    // CurveShape also fills in c.width and c.interp, so it must run before the euler switch and
    // ReadKeys, which use them.
    if (!field->set || !CurveShape(c.kind, c.width, c.interp))
        return Status::Failure("field '" + c.component + "." + c.field + "' cannot be animated");
    if (c.kind == FieldKind::Quat) {
        // Euler keys by request or by their length.
        bool euler = j.value("euler", false);
        // A key of 4 entries is a time and three angles, while a quaternion key has 5. Only the
        // first key is looked at; ReadKeys then holds every key to the width chosen here.
        const auto keys = j.find("keys");
        if (!euler && keys != j.end() && keys->is_array() && !keys->empty() &&
            (*keys)[0].is_array() && (*keys)[0].size() == 4)
            euler = true;
        // The kind stays Quat: only the stored keys are angles, and SampleFloats turns them into a
        // quaternion.
        if (euler) c.width = 3, c.interp = ClipCurve::Interp::kEuler;
    }
    auto keys = j.find("keys");
    if (keys == j.end()) return Status::Failure("missing \"keys\"");
    return ReadKeys(*keys, c);
}

Status ReadEvent(const nlohmann::json& j, ClipEvent& e) {
    if (!j.is_object()) return Status::Failure("expected an object");
    auto time = j.find("time");
    if (time == j.end() || !time->is_number() || !Finite(time->get<double>()))
        return Status::Failure("\"time\" must be a finite number");
    e.time = time->get<float>();
    auto method = j.find("method");
    if (method == j.end() || !method->is_string() || method->get<std::string>().empty())
        return Status::Failure("\"method\" must be a non-empty string");
    e.method = method->get<std::string>();
    auto arg = j.find("arg");
    if (arg == j.end() || arg->is_null()) return {};
    // The integer test has to come before is_number, which is true for integers as well: 3 is
    // passed as an int, 3.0 as a float.
    if (arg->is_boolean())
        e.arg = CallArg(arg->get<bool>());
    else if (arg->is_number_integer())
        e.arg = CallArg(arg->get<int>());
    else if (arg->is_number() && Finite(arg->get<double>()))
        e.arg = CallArg(arg->get<float>());
    else if (arg->is_string())
        e.arg = CallArg(arg->get<std::string>());
    else
        return Status::Failure("\"arg\" must be a number, a string or true/false");
    return {};
}

}  // namespace

// Finds the keys around t by binary search and blends them. A rotation writes four floats even
// though its euler keys hold three, so out needs room for four whatever width says.
void ClipCurve::SampleFloats(float t, float* out) const {
    const size_t n = times.size();
    if (n == 0) {
        for (int i = 0; i < width; ++i) out[i] = 0.0f;
        return;
    }
    // First key after t; keys at equal times jump to the later one.
    size_t hi =
        static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    // hi is 0 before the first key and n from the last key's time on; there, and on constant
    // curves, one key is copied unblended. With constant keys at 0 and 2, t = 1.5 gives hi = 1, so
    // key 0 still holds.
    if (hi == 0 || hi == n || interp == Interp::kConstant) {
        size_t k = hi == 0 ? 0 : hi - 1;
        for (int i = 0; i < width; ++i) out[i] = values[k * width + i];
        if (interp == Interp::kEuler) {
            // Held angles must become a quaternion too, or ToValue would take them for x, y and z.
            Quat q = Math::FromEuler(Vec3(out[0], out[1], out[2]));
            out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        }
        return;
    }
    // Here times[lo] <= t < times[hi], so f runs from 0 up towards 1. With keys at 1 and 3, t =
    // 1.5 gives f = 0.5 / 2 = 0.25.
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
            // The angles are blended before the conversion, so full turns survive: 0 to 360 at f =
            // 0.25 gives 90 degrees, though both ends are the same rotation.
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
            // Whole numbers are stored as floats; rounding to the nearest turns 2.9999 into 3,
            // where a plain cast would give 2.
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

// upper_bound lands past equal times: with events at 1, 2 and 2, a new one at 2 goes last.
void AnimationClip::AddEvent(ClipEvent event) {
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const ClipEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
}

// Fills a new clip step by step and hands it out only when everything has passed, so a failure
// never yields half a clip. The name, wrap, curves and events may be missing; the length may not.
// An "include" is not read here but in Load.
Result<std::shared_ptr<AnimationClip>> AnimationClip::FromJson(const nlohmann::json& j,
                                                               const TypeRegistry& types,
                                                               const std::string& defaultName) {
    if (!j.is_object()) return Status::Failure("a clip must be a JSON object");
    auto clip = std::make_shared<AnimationClip>();
    clip->name_ = defaultName;
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string() || it->get<std::string>().empty())
            return Status::Failure("\"name\" must be a non-empty string");
        clip->name_ = it->get<std::string>();
    }
    auto length = j.find("length");
    if (length == j.end() || !length->is_number() || !Finite(length->get<double>()) ||
        length->get<double>() < 0.0)
        return Status::Failure("\"length\" must be a number of seconds, 0 or more");
    clip->length_ = length->get<float>();
    std::string wrap = "once";
    if (auto it = j.find("wrap"); it != j.end()) {
        if (!it->is_string()) return Status::Failure("\"wrap\" must be \"once\" or \"loop\"");
        wrap = it->get<std::string>();
    }
    if (wrap == "once") {
        clip->wrap_ = ClipWrap::kOnce;
    } else if (wrap == "loop") {
        clip->wrap_ = ClipWrap::kLoop;
        // A length of 0 is accepted for a clip played once, but a loop of no length has no span to
        // repeat.
        if (clip->length_ <= 0.0f) return Status::Failure("a looping clip needs a length above 0");
    } else {
        return Status::Failure("\"wrap\" must be \"once\" or \"loop\", not \"" + wrap + "\"");
    }
    if (auto it = j.find("curves"); it != j.end()) {
        if (!it->is_array()) return Status::Failure("\"curves\" must be an array");
        for (size_t i = 0; i < it->size(); ++i) {
            ClipCurve c;
            if (Status read = ReadCurve((*it)[i], types, c); !read)
                return read.WithContext("curve " + std::to_string(i));
            clip->curves_.push_back(std::move(c));
        }
    }
    if (auto it = j.find("events"); it != j.end()) {
        if (!it->is_array()) return Status::Failure("\"events\" must be an array");
        for (size_t i = 0; i < it->size(); ++i) {
            ClipEvent e;
            if (Status read = ReadEvent((*it)[i], e); !read)
                return read.WithContext("event " + std::to_string(i));
            // It would never fire.
            if (e.time < 0.0f || e.time > clip->length_)
                return Status::Failure("event " + std::to_string(i) + ": time " +
                                       std::to_string(e.time) + " is outside the clip (0 to " +
                                       std::to_string(clip->length_) + " s)");
            // Both ends count as inside: in a 2 second clip an event at 0 or 2 is kept, while one
            // at 2.1 fails the read. AddEvent sorts, so the JSON may list events in any order.
            clip->AddEvent(std::move(e));
        }
    }
    return clip;
}

Result<std::shared_ptr<AnimationClip>> AnimationClip::Parse(const std::string& text,
                                                            const TypeRegistry& types,
                                                            const std::string& defaultName) {
    // With exceptions turned off, bad text gives a discarded value instead of a throw.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return Status::Failure("malformed JSON");
    return FromJson(j, types, defaultName);
}

// Parses the text itself instead of calling Parse, because it needs the JSON again for "include"
// once FromJson has built the clip.
Result<std::shared_ptr<AnimationClip>> AnimationClip::Load(AssetStore& store,
                                                           const std::string& path) {
    Result<std::string> text = store.ReadText(path);
    if (!text) return text.AsStatus();
    // The file name without folder or extension: "clips/wings.json" gives "wings".
    std::string name = std::filesystem::path(path).stem().string();
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) return Status::Failure("malformed JSON");
    Result<std::shared_ptr<AnimationClip>> parsed = FromJson(j, store.GetRuntime().Types(), name);
    if (!parsed || !j.contains("include")) return parsed;
    std::shared_ptr<AnimationClip> clip = parsed.TakeValue();
    // The curves of other clips (a model's animations) below a path, so a cue clip keeps its
    // own name, length and events while a model's limbs move with it.
    const nlohmann::json& inc = j["include"];
    if (!inc.is_array()) return Status::Failure("\"include\" must be an array");
    for (size_t i = 0; i < inc.size(); ++i) {
        const std::string label = "include " + std::to_string(i) + ": ";
        const nlohmann::json& e = inc[i];
        if (!e.is_object() || !e.contains("clip") || !e["clip"].is_string())
            return Status::Failure(label + "needs a \"clip\" path");
        std::string below;
        if (e.contains("path")) {
            if (!e["path"].is_string()) return Status::Failure(label + "\"path\" must be a string");
            below = e["path"].get<std::string>();
        }
        // Paths (in the included clip) left to something else, e.g. a joint a script turns.
        std::vector<std::string> without;
        if (e.contains("without")) {
            if (!e["without"].is_array())
                return Status::Failure(label + "\"without\" must be an array of paths");
            for (const auto& w : e["without"]) {
                if (!w.is_string())
                    return Status::Failure(label + "\"without\" must be an array of paths");
                without.push_back(w.get<std::string>());
            }
        }
        // Goes through the store, whose loader for clips is this same function, so an included
        // clip comes with its own includes already merged. One that cannot load fails the whole
        // clip.
        auto other = store.Load<AnimationClip>(e["clip"].get<std::string>());
        if (!other)
            return Status::Failure(label + "clip '" + e["clip"].get<std::string>() +
                                   "' did not load");
        // Taken by value, since the path is changed below and the included clip must keep its own.
        for (ClipCurve c : other->Curves()) {
            // Compared as a whole path, before the prefix goes on: "Arm" leaves out the curves on
            // "Arm" but not those on "Arm/Hand".
            if (std::find(without.begin(), without.end(), c.path) != without.end()) continue;
            // With below = "Model", a curve on "Arm" moves to "Model/Arm", and one with an empty
            // path to "Model", with no trailing slash.
            if (!below.empty()) c.path = c.path.empty() ? below : below + "/" + c.path;
            clip->AddCurve(std::move(c));
        }
    }
    return clip;
}

}  // namespace engine
