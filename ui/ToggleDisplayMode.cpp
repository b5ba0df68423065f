#include "ui/ToggleDisplayMode.h"

namespace engine {

bool FieldTraits<ui::ToggleDisplayMode>::FromJson(ui::ToggleDisplayMode& f, const nlohmann::json& j,
                                                  LoadContext& ctx, std::string& e) {
    if (!j.is_object()) return e = "a display mode must be an object", false;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "name" && it.key() != "button" && it.key() != "distanceBetweenLens")
            return e = "display mode: unknown key '" + it.key() + "'", false;
    if (auto it = j.find("name");
        it != j.end() && !FieldTraits<std::string>::FromJson(f.name, *it, ctx, e))
        return e = "name: " + e, false;
    if (auto it = j.find("button");
        it != j.end() && !FieldTraits<Ref<SceneObject>>::FromJson(f.button, *it, ctx, e))
        return e = "button: " + e, false;
    auto it = j.find("distanceBetweenLens");
    if (it == j.end()) return e = "display mode needs \"distanceBetweenLens\"", false;
    if (!FieldTraits<float>::FromJson(f.distanceBetweenLens, *it, ctx, e))
        return e = "distanceBetweenLens: " + e, false;
    return true;
}

}  // namespace engine
