/*
 * Finds assets by short name under "resources/" and hands them out as templates, text or new scene
 * objects. Instantiate builds on Load. Existence is checked before loading, so a missing name
 * gives an empty result without an error logged here.
 */
#include "engine/core/Resources.h"

#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"

namespace engine {

std::string Resources::AssetPath(std::string_view path, std::string_view extension) {
    return "resources/" + std::string(path) + std::string(extension);
}

std::shared_ptr<Template> Resources::Load(std::string_view path) {
    std::string assetPath = AssetPath(path, ".json");
    if (!runtime_.Assets().Exists(assetPath)) return nullptr;
    return runtime_.Assets().Load<Template>(assetPath);
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    // For "intro" this tries resources/intro.txt, then resources/intro.json. The first that exists
    // decides: if reading it fails, the error is logged and the other is not tried.
    for (const char* ext : {".txt", ".json"}) {
        std::string assetPath = AssetPath(path, ext);
        if (!runtime_.Assets().Exists(assetPath)) continue;
        Result<std::string> text = runtime_.Assets().ReadText(assetPath);
        if (text) return text.TakeValue();
        runtime_.GetLog().Error("resource '" + std::string(path) + "': " + text.Error());
        return std::nullopt;
    }
    return std::nullopt;
}

SceneObject* Resources::Instantiate(std::string_view path, Transform* parent) {
    std::shared_ptr<Template> t = Load(path);
    if (!t) return nullptr;
    return SceneLoader::Instantiate(runtime_, *t, parent);
}

}  // namespace engine
