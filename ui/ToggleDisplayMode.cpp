/*
 * Reads one preset from a JSON object and refuses keys it does not know, so a misspelt optional
 * key is reported instead of silently ignored. The name and button may be absent and then keep
 * their current values, while distanceBetweenLens is required.
 */
#include "ui/ToggleDisplayMode.h"

namespace engine {

Status FieldTraits<ui::ToggleDisplayMode>::FromJson(ui::ToggleDisplayMode& f,
                                                    const nlohmann::json& j, LoadContext& ctx) {
    // Must come first: the key() calls below are valid only on iterators of a JSON object.
    if (!j.is_object()) return Status::Failure("a display mode must be an object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "name" && it.key() != "button" && it.key() != "distanceBetweenLens")
            return Status::Failure("display mode: unknown key '" + it.key() + "'");
    if (auto it = j.find("name"); it != j.end())
        if (Status read = FieldTraits<std::string>::FromJson(f.name, *it, ctx); !read)
            return read.WithContext("name");
    if (auto it = j.find("button"); it != j.end())
        if (Status read = FieldTraits<Ref<SceneObject>>::FromJson(f.button, *it, ctx); !read)
            return read.WithContext("button");
    auto it = j.find("distanceBetweenLens");
    if (it == j.end()) return Status::Failure("display mode needs \"distanceBetweenLens\"");
    // The fields are written straight into f, so when this read fails, name and button may already
    // have changed.
    if (Status read = FieldTraits<float>::FromJson(f.distanceBetweenLens, *it, ctx); !read)
        return read.WithContext("distanceBetweenLens");
    return {};
}

}  // namespace engine
