/*
 * Holds named float parameters and turns them into clip playback speeds. Parameters and speed
 * rules are loaded from JSON; SetFloat stores a value and at once runs the rules that name it, and
 * enabling the component runs them for all stored values. A name must be declared before use:
 * setting or reading an unknown one logs a warning and changes no parameter.
 */
#include "engine/anim/Animator.h"

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

namespace {

Status ReadFloat(const nlohmann::json& j, float& out, std::string_view name) {
    Result<float> v = ReadJsonFloat(j);
    if (!v) return v.AsStatus().WithContext(name);
    out = *v;
    return {};
}

}  // namespace

Status FieldTraits<AnimatorSpeedRule>::FromJson(AnimatorSpeedRule& f, const nlohmann::json& j,
                                                LoadContext& ctx) {
    if (!j.is_object()) return Status::Failure("expected {\"parameter\": name, ...}");
    auto p = j.find("parameter");
    if (p == j.end() || !p->is_string() || p->get<std::string>().empty())
        return Status::Failure("\"parameter\" must be a non-empty string");
    f.parameter = p->get<std::string>();
    if (auto it = j.find("player"); it != j.end())
        if (Status read = FieldTraits<Ref<ClipPlayer>>::FromJson(f.player, *it, ctx); !read)
            return read.WithContext("player");
    // A missing scale or offset keeps the value f already has.
    if (auto it = j.find("scale"); it != j.end())
        if (Status read = ReadFloat(*it, f.scale, "scale"); !read) return read;
    if (auto it = j.find("offset"); it != j.end())
        if (Status read = ReadFloat(*it, f.offset, "offset"); !read) return read;
    return {};
}

void Animator::Describe(TypeBuilder<Animator>& t) {
    FieldInfo params;
    params.name = "parameters";
    // CurveShape turns this kind down, so clips cannot animate the parameters.
    params.kind = FieldKind::Other;
    params.fromJson = [](Component& c, const nlohmann::json& j, LoadContext&) {
        if (!j.is_object()) return Status::Failure("expected {\"name\": number, ...}");
        auto& self = static_cast<Animator&>(c);
        for (auto it = j.begin(); it != j.end(); ++it) {
            float v = 0.0f;
            if (Status read = ReadFloat(it.value(), v, it.key()); !read) return read;
            // Declares the name, or overwrites its value, without running any rule; OnEnabled
            // applies the loaded values.
            self.AddParameter(it.key(), v);
        }
        return Status::Success();
    };
    t.Info().fields.push_back(std::move(params));
    t.Field("speedRules", &Animator::speedRules);
}

float* Animator::Find(const std::string& name) {
    for (auto& p : parameters_)
        if (p.first == name) return &p.second;
    return nullptr;
}

bool Animator::HasParameter(const std::string& name) const {
    for (const auto& p : parameters_)
        if (p.first == name) return true;
    return false;
}

void Animator::AddParameter(const std::string& name, float value) {
    if (float* v = Find(name))
        *v = value;
    else
        parameters_.emplace_back(name, value);
}

void Animator::WarnUnknown(const std::string& name) const {
    // insert reports true only the first time, so a script that sets a wrong name every frame gets
    // one warning.
    if (warned_.insert(name).second)
        GetRuntime().GetLog().Warning("Animator on '" + Owner().Name() + "' has no parameter '" +
                                      name + "'");
}

void Animator::SetFloat(const std::string& name, float value) {
    float* v = Find(name);
    if (!v) return WarnUnknown(name);
    *v = value;
    ApplyRules(name, value);
}

float Animator::GetFloat(const std::string& name) const {
    for (const auto& p : parameters_)
        if (p.first == name) return p.second;
    WarnUnknown(name);
    return 0.0f;
}

void Animator::OnEnabled() {
    for (const auto& p : parameters_) ApplyRules(p.first, p.second);
}

// Every rule for the parameter runs, in list order, so when two reach the same player the later
// speed stands. With offset 0.5 and scale 2, a value of 1.5 sets the speed to 0.5 + 2 * 1.5 = 3.5.
void Animator::ApplyRules(const std::string& parameter, float value) {
    for (const auto& rule : speedRules) {
        if (rule.parameter != parameter) continue;
        ClipPlayer* player = rule.player.Get();
        // A rule with no player falls back to the one on this object; if there is none either, the
        // rule does nothing.
        if (!player) player = GetComponent<ClipPlayer>();
        if (player) player->SetSpeed(rule.offset + rule.scale * value);
    }
}

}  // namespace engine
