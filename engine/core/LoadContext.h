#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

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

    // {"object": id} or null. False with a message on anything else.
    bool ResolveObject(const nlohmann::json& ref, SceneObject*& out, std::string& error) const;
    // {"object": id} (the first component of the wanted kind) or {"component": id, "type": name};
    // `pick` filters by C++ type.
    bool ResolveComponent(const nlohmann::json& ref, Component*& out, bool (*pick)(Component*),
                          std::string& error) const;
    // {"asset": "path"} or null; the path as written.
    bool AssetPath(const nlohmann::json& ref, std::string& out, std::string& error) const;
};

}  // namespace engine
