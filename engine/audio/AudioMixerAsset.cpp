/*
 * Turns a JSON declaration into groups and exposed parameters on the mixer that AudioSystem holds.
 * Load parses the text into two temporary lists, then applies groups before parameters, because a
 * parameter is bound to the index of a group that must exist by then. Whatever the mixer already
 * has under a declared name is kept as it is. The asset itself stores just the runtime reference
 * and its path, so its accessors look up the audio system on each call and all assets of a runtime
 * share one mixer state.
 */
#include "engine/audio/AudioMixerAsset.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {

struct GroupDecl {
    std::string name, parent;
};
struct ParamDecl {
    std::string name, group;
    MixerGroupProperty property;
    float value;
};

// The result says whether the entry is acceptable, not whether the key was found. A missing
// optional key returns true and leaves `out` untouched, so a default the caller put there
// survives. A key that is present must hold a non-empty string even when optional: "parent": ""
// fails.
bool ReadString(const nlohmann::json& j, const char* key, std::string& out, bool required) {
    auto it = j.find(key);
    if (it == j.end()) return !required;
    if (!it->is_string() || it->get<std::string>().empty()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

AudioMixerAsset::AudioMixerAsset(Runtime& runtime, std::string path)
    : runtime_(runtime), path_(std::move(path)) {}

AudioMixer& AudioMixerAsset::Mixer() const { return runtime_.Get<AudioSystem>().Mixer(); }

// Goes through the audio system rather than Mixer(), which would return false for an unknown name
// without logging it.
bool AudioMixerAsset::SetFloat(const std::string& name, float value) const {
    return runtime_.Get<AudioSystem>().SetFloat(name, value);
}

bool AudioMixerAsset::GetFloat(const std::string& name, float& value) const {
    return runtime_.Get<AudioSystem>().GetFloat(name, value);
}

Result<std::shared_ptr<AudioMixerAsset>> AudioMixerAsset::Load(AssetStore& assets,
                                                               const std::string& path) {
    Result<std::string> text = assets.ReadText(path);
    if (!text) return text.AsStatus();
    // The last argument turns exceptions off, so malformed text gives a discarded value that the
    // next line tests for.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Status::Failure("expected a JSON object");
    // Everything is checked before the mixer changes, so a bad file changes nothing.
    std::vector<GroupDecl> groups;
    std::vector<ParamDecl> params;
    if (auto it = doc.find("groups"); it != doc.end()) {
        if (!it->is_array()) return Status::Failure("\"groups\" must be an array");
        for (const auto& g : *it) {
            GroupDecl d{"", "Master"};
            if (!g.is_object() || !ReadString(g, "name", d.name, true) ||
                !ReadString(g, "parent", d.parent, false))
                return Status::Failure("each group needs a \"name\" (and may name a \"parent\")");
            groups.push_back(d);
        }
    }
    if (auto it = doc.find("exposed"); it != doc.end()) {
        if (!it->is_array()) return Status::Failure("\"exposed\" must be an array");
        for (const auto& p : *it) {
            ParamDecl d{"", "Master", MixerGroupProperty::Volume, 1.0f};
            std::string property;
            if (!p.is_object() || !ReadString(p, "name", d.name, true) ||
                !ReadString(p, "group", d.group, false) ||
                !ReadString(p, "property", property, true))
                return Status::Failure("each exposed parameter needs \"name\" and \"property\"");
            if (property == "volume")
                d.property = MixerGroupProperty::Volume;
            else if (property == "pitch")
                d.property = MixerGroupProperty::Pitch;
            else
                return Status::Failure("property of '" + d.name +
                                       "' must be \"volume\" or \"pitch\"");
            // Without a default the value stays 1. A null or quoted number is refused.
            if (auto v = p.find("default"); v != p.end()) {
                if (!v->is_number() || !std::isfinite(v->get<double>()))
                    return Status::Failure("default of '" + d.name + "' must be a number");
                d.value = v->get<float>();
            }
            params.push_back(d);
        }
    }
    AudioMixer& mixer = assets.GetRuntime().Get<AudioSystem>().Mixer();
    for (const GroupDecl& g : groups) {
        // Keeps the existing group and its parent, so loading a file twice adds nothing.
        if (mixer.FindGroup(g.name) >= 0) continue;
        // Parents are looked up as the list is applied, so a new parent must come before its
        // children in the file.
        const int parent = mixer.FindGroup(g.parent);
        if (parent < 0 || mixer.AddGroup(g.name, parent) < 0)
            return Status::Failure("group '" + g.name + "': unknown parent '" + g.parent + "'");
    }
    for (const ParamDecl& p : params) {
        float current = 0.0f;
        // Serves as an existence test. A parameter declared with default 1 and since set to 0.3
        // stays at 0.3 when another scene loads the declaration.
        if (mixer.GetFloat(p.name, current)) continue;
        const int group = mixer.FindGroup(p.group);
        if (group < 0 || !mixer.ExposeParameter(p.name, group, p.property, p.value))
            return Status::Failure("parameter '" + p.name + "': unknown group '" + p.group + "'");
    }
    return std::make_shared<AudioMixerAsset>(assets.GetRuntime(), path);
}

}  // namespace engine
