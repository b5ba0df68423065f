#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Result.h"

namespace engine {

class Runtime;
class SceneObject;
class Component;

// What field setters need while a scene or template file is being made: the file's object
// ids and the asset store.
class LoadContext {
  public:
    LoadContext(Runtime& runtime, std::string file) : runtime(runtime), file(std::move(file)) {}

    Runtime& runtime;
    std::string file;
    std::unordered_map<int64_t, SceneObject*> objects;

    // {"object": id} or null (a null object). A failure on anything else.
    Result<SceneObject*> ResolveObject(const nlohmann::json& ref) const;
    // {"object": id} (the first component of the wanted kind) or {"component": id, "type": name};
    // `pick` filters by C++ type.
    Result<Component*> ResolveComponent(const nlohmann::json& ref, bool (*pick)(Component*)) const;
    // {"asset": "path"} or null (an empty path); the path as written.
    Result<std::string> AssetPath(const nlohmann::json& ref) const;
};

}  // namespace engine
