/*
 * Reads one control entry from scene JSON and checks its enum values. Keys that are absent keep
 * the struct's defaults, and a failure names the key it came from. Everything is read into a local
 * value first, so a failed read leaves the caller's entry untouched.
 */
#include "vr/ParametersField.h"

#include <nlohmann/json.hpp>

#include "engine/render/Texture.h"

namespace engine {

Status FieldTraits<vr::ParametersField>::FromJson(vr::ParametersField& f, const nlohmann::json& j,
                                                  LoadContext& ctx) {
    if (!j.is_object()) return Status::Failure("expected an object");
    vr::ParametersField out;
    if (auto it = j.find("controlToSetup"); it != j.end()) {
        if (Status read =
                FieldTraits<vr::ZelkorInput::Control>::FromJson(out.controlToSetup, *it, ctx);
            !read)
            return read.WithContext("controlToSetup");
        // Axes and buttons share one enum in two blocks of kCount values, axes from 0 and buttons
        // from kFirstButtonControl. A number outside both blocks is refused here.
        const int c = static_cast<int>(out.controlToSetup);
        const bool axis = c >= 0 && c < vr::ZelkorInput::kCount;
        const bool button = c >= vr::ZelkorInput::kFirstButtonControl &&
                            c < vr::ZelkorInput::kFirstButtonControl + vr::ZelkorInput::kCount;
        if (!axis && !button)
            return Status::Failure("controlToSetup: " + std::to_string(c) + " is no control");
    }
    if (auto it = j.find("checkDirection"); it != j.end()) {
        if (Status read = FieldTraits<vr::CheckDirection>::FromJson(out.checkDirection, *it, ctx);
            !read)
            return read.WithContext("checkDirection");
        const int d = static_cast<int>(out.checkDirection);
        if (d < 0 || d > 2)
            return Status::Failure("checkDirection: " + std::to_string(d) + " is not 0, 1 or 2");
    }
    if (auto it = j.find("picture"); it != j.end()) {
        if (Status read =
                FieldTraits<std::shared_ptr<const Texture>>::FromJson(out.picture, *it, ctx);
            !read)
            return read.WithContext("picture");
    }
    if (auto it = j.find("description"); it != j.end()) {
        // Checked first because get<std::string>() throws on a value of another type, while this
        // function reports errors through Status.
        if (!it->is_string()) return Status::Failure("description: expected a string");
        out.description = it->get<std::string>();
    }
    f = std::move(out);
    return {};
}

}  // namespace engine
