#pragma once

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Ref.h"

namespace engine {

template <class T>
class TypeBuilder;

// A parameter that sets a clip player's speed: speed = offset + scale x parameter.
struct AnimatorSpeedRule {
    std::string parameter;
    Ref<ClipPlayer> player;  // empty: the clip player on the animator's own object
    float scale = 1.0f;
    float offset = 0.0f;
};

// Named float parameters, declared in scene data ("parameters": {"FlySpeed": 0}), and a
// minimal state logic: rules that let a parameter drive a clip player's speed
// ("speedRules": [{"parameter": "FlySpeed", "player": {"object": 4}, "scale": 2}]).
class Animator : public Component {
  public:
    static void Describe(TypeBuilder<Animator>& t);

    std::vector<AnimatorSpeedRule> speedRules;

    // Unknown names warn once each and change nothing.
    void SetFloat(const std::string& name, float value);
    // Unknown names warn once each and read 0.
    float GetFloat(const std::string& name) const;
    bool HasParameter(const std::string& name) const;
    // Declares a parameter (or resets its value).
    void AddParameter(const std::string& name, float value = 0.0f);
    const std::vector<std::pair<std::string, float>>& Parameters() const { return parameters_; }

    void OnEnabled() override;

  private:
    void ApplyRules(const std::string& parameter, float value);
    void WarnUnknown(const std::string& name) const;
    float* Find(const std::string& name);

    std::vector<std::pair<std::string, float>> parameters_;  // declaration order
    mutable std::unordered_set<std::string> warned_;
};

template <>
struct FieldTraits<AnimatorSpeedRule> : OpaqueFieldTraits {
    static Status FromJson(AnimatorSpeedRule& f, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace engine
