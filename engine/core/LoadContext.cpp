#include "engine/core/LoadContext.h"

#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"

namespace engine {

namespace {

bool ReadId(const nlohmann::json& v, int64_t& out) {
    if (!v.is_number_integer()) return false;
    out = v.get<int64_t>();
    return true;
}

}  // namespace

bool LoadContext::ResolveObject(const nlohmann::json& ref, SceneObject*& out,
                                std::string& error) const {
    out = nullptr;
    if (ref.is_null()) return true;
    int64_t id = 0;
    if (!ref.is_object() || !ref.contains("object") || !ReadId(ref["object"], id)) {
        error = "expected {\"object\": id} or null";
        return false;
    }
    auto it = objects.find(id);
    if (it == objects.end()) {
        error = "no object with id " + std::to_string(id) + " in this file";
        return false;
    }
    out = it->second;
    return true;
}

bool LoadContext::ResolveComponent(const nlohmann::json& ref, Component*& out,
                                   bool (*pick)(Component*), std::string& error) const {
    out = nullptr;
    if (ref.is_null()) return true;
    if (!ref.is_object()) {
        error = "expected a reference object or null";
        return false;
    }
    int64_t id = 0;
    std::string typeName;
    if (ref.contains("component")) {
        if (!ReadId(ref["component"], id)) {
            error = "\"component\" must be an object id";
            return false;
        }
        if (ref.contains("type")) {
            if (!ref["type"].is_string()) {
                error = "\"type\" must be a string";
                return false;
            }
            typeName = ref["type"].get<std::string>();
        }
    } else if (ref.contains("object")) {
        if (!ReadId(ref["object"], id)) {
            error = "\"object\" must be an object id";
            return false;
        }
    } else {
        error = "expected {\"object\": id} or {\"component\": id, \"type\": name}";
        return false;
    }
    auto it = objects.find(id);
    if (it == objects.end()) {
        error = "no object with id " + std::to_string(id) + " in this file";
        return false;
    }
    for (const auto& c : it->second->Components()) {
        if (!typeName.empty() && c->TypeName() != typeName) continue;
        if (pick(c.get())) {
            out = c.get();
            return true;
        }
    }
    error = "object " + std::to_string(id) + " '" + it->second->Name() + "' has no " +
            (typeName.empty() ? std::string("component of the field's type") : typeName);
    return false;
}

bool LoadContext::AssetPath(const nlohmann::json& ref, std::string& out, std::string& error) const {
    out.clear();
    if (ref.is_null()) return true;
    if (ref.is_object() && ref.contains("asset") && ref["asset"].is_string()) {
        out = ref["asset"].get<std::string>();
        return true;
    }
    error = "expected {\"asset\": \"path\"} or null";
    return false;
}

}  // namespace engine
