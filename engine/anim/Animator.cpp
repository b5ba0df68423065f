#include "engine/anim/Animator.h"

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

bool FieldTraits<AnimatorSpeedRule>::FromJson(AnimatorSpeedRule& f, const nlohmann::json& j,
                                              LoadContext& ctx, std::string& e) {
    if (!j.is_object()) return e = "expected {\"parameter\": name, ...}", false;
    auto p = j.find("parameter");
    if (p == j.end() || !p->is_string() || p->get<std::string>().empty())
        return e = "\"parameter\" must be a non-empty string", false;
    f.parameter = p->get<std::string>();
    if (auto it = j.find("player"); it != j.end())
        if (!FieldTraits<Ref<ClipPlayer>>::FromJson(f.player, *it, ctx, e))
            return e = "player: " + e, false;
    if (auto it = j.find("scale"); it != j.end())
        if (!ReadJsonFloat(*it, f.scale, e)) return e = "scale: " + e, false;
    if (auto it = j.find("offset"); it != j.end())
        if (!ReadJsonFloat(*it, f.offset, e)) return e = "offset: " + e, false;
    return true;
}

void Animator::Describe(TypeBuilder<Animator>& t) {
    FieldInfo params;
    params.name = "parameters";
    params.kind = FieldKind::Other;
    params.fromJson = [](Component& c, const nlohmann::json& j, LoadContext&, std::string& e) {
        if (!j.is_object()) return e = "expected {\"name\": number, ...}", false;
        auto& self = static_cast<Animator&>(c);
        for (auto it = j.begin(); it != j.end(); ++it) {
            float v = 0.0f;
            if (!ReadJsonFloat(it.value(), v, e)) return e = it.key() + ": " + e, false;
            self.AddParameter(it.key(), v);
        }
        return true;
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

void Animator::ApplyRules(const std::string& parameter, float value) {
    for (const auto& rule : speedRules) {
        if (rule.parameter != parameter) continue;
        ClipPlayer* player = rule.player.Get();
        if (!player) player = GetComponent<ClipPlayer>();
        if (player) player->SetSpeed(rule.offset + rule.scale * value);
    }
}

}  // namespace engine
