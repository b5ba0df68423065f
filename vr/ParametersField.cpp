#include "vr/ParametersField.h"

#include <nlohmann/json.hpp>

#include "engine/render/Texture.h"

namespace engine {

bool FieldTraits<vr::ParametersField>::FromJson(vr::ParametersField& f, const nlohmann::json& j,
                                                LoadContext& ctx, std::string& e) {
    if (!j.is_object()) return e = "expected an object", false;
    vr::ParametersField out;
    if (auto it = j.find("controlToSetup"); it != j.end()) {
        if (!FieldTraits<vr::ZelkorInput::Control>::FromJson(out.controlToSetup, *it, ctx, e))
            return e = "controlToSetup: " + e, false;
        const int c = static_cast<int>(out.controlToSetup);
        const bool axis = c >= 0 && c < vr::ZelkorInput::kCount;
        const bool button = c >= vr::ZelkorInput::kFirstButtonControl &&
                            c < vr::ZelkorInput::kFirstButtonControl + vr::ZelkorInput::kCount;
        if (!axis && !button)
            return e = "controlToSetup: " + std::to_string(c) + " is no control", false;
    }
    if (auto it = j.find("checkDirection"); it != j.end()) {
        if (!FieldTraits<vr::CheckDirection>::FromJson(out.checkDirection, *it, ctx, e))
            return e = "checkDirection: " + e, false;
        const int d = static_cast<int>(out.checkDirection);
        if (d < 0 || d > 2)
            return e = "checkDirection: " + std::to_string(d) + " is not 0, 1 or 2", false;
    }
    if (auto it = j.find("picture"); it != j.end()) {
        if (!FieldTraits<std::shared_ptr<const Texture>>::FromJson(out.picture, *it, ctx, e))
            return e = "picture: " + e, false;
    }
    if (auto it = j.find("description"); it != j.end()) {
        if (!it->is_string()) return e = "description: expected a string", false;
        out.description = it->get<std::string>();
    }
    f = std::move(out);
    return true;
}

}  // namespace engine
