/*
 * Turns the JSON references of a scene or template file into object pointers, component pointers
 * and asset paths. Object and component lookups go through the objects map, so an id resolves only
 * once its object has been entered there. Null is a valid empty reference, while a wrong shape or
 * an unknown id comes back as a failure with a message.
 */
#include "engine/core/LoadContext.h"

#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"

namespace engine {

namespace {

bool ReadId(const nlohmann::json& v, int64_t& out) {
    // A floating-point id such as 3.0 is refused, and out then keeps its old value.
    if (!v.is_number_integer()) return false;
    out = v.get<int64_t>();
    return true;
}

}  // namespace

Result<SceneObject*> LoadContext::ResolveObject(const nlohmann::json& ref) const {
    if (ref.is_null()) return static_cast<SceneObject*>(nullptr);
    int64_t id = 0;
    if (!ref.is_object() || !ref.contains("object") || !ReadId(ref["object"], id))
        return Status::Failure("expected {\"object\": id} or null");
    auto it = objects.find(id);
    if (it == objects.end())
        return Status::Failure("no object with id " + std::to_string(id) + " in this file");
    return it->second;
}

Result<Component*> LoadContext::ResolveComponent(const nlohmann::json& ref,
                                                 bool (*pick)(Component*)) const {
    if (ref.is_null()) return static_cast<Component*>(nullptr);
    if (!ref.is_object()) return Status::Failure("expected a reference object or null");
    int64_t id = 0;
    std::string typeName;
    // When both keys are present "component" wins. Its number is still the id of the owning
    // object, since it is looked up in the same map.
    if (ref.contains("component")) {
        if (!ReadId(ref["component"], id))
            return Status::Failure("\"component\" must be an object id");
        if (ref.contains("type")) {
            if (!ref["type"].is_string()) return Status::Failure("\"type\" must be a string");
            typeName = ref["type"].get<std::string>();
        }
    } else if (ref.contains("object")) {
        if (!ReadId(ref["object"], id)) return Status::Failure("\"object\" must be an object id");
    } else {
        return Status::Failure("expected {\"object\": id} or {\"component\": id, \"type\": name}");
    }
    auto it = objects.find(id);
    if (it == objects.end())
        return Status::Failure("no object with id " + std::to_string(id) + " in this file");
    // The first component that passes both tests wins, so of two equal ones the later is never
    // returned. An empty type name leaves the choice to pick alone.
    for (const auto& c : it->second->Components()) {
        if (!typeName.empty() && c->TypeName() != typeName) continue;
        if (pick(c.get())) return c.get();
    }
    return Status::Failure(
        "object " + std::to_string(id) + " '" + it->second->Name() + "' has no " +
        (typeName.empty() ? std::string("component of the field's type") : typeName));
}

Result<std::string> LoadContext::AssetPath(const nlohmann::json& ref) const {
    if (ref.is_null()) return std::string();
    if (ref.is_object() && ref.contains("asset") && ref["asset"].is_string())
        return ref["asset"].get<std::string>();
    return Status::Failure("expected {\"asset\": \"path\"} or null");
}

}  // namespace engine
