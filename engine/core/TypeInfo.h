#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/CallArg.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "engine/core/Status.h"

namespace engine {

class Component;
class LoadContext;

enum class FieldKind { Float, Int, Bool, String, Vec2, Vec3, Vec4, Quat, Other };
using FieldValue =
    std::variant<std::monostate, float, int, bool, std::string, Vec2, Vec3, Vec4, Quat>;

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Other;
    // Sets the field from scene data; a failure says what was wrong with it.
    std::function<Status(Component&, const nlohmann::json&, LoadContext&)> fromJson;
    // Value access for clips and tools; empty for kinds that have no plain value.
    std::function<FieldValue(const Component&)> get;
    std::function<bool(Component&, const FieldValue&)> set;
};

enum class ArgKind { None, Float, Int, String, Bool, Object };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    bool returnsSequence = false;
    // The returned sequence is empty for operations that return nothing. `ok` turns false when
    // the argument cannot be converted to the parameter.
    std::function<Sequence(Component&, const CallArg&, bool& ok)> call;
};

// What the registry knows of one component type.
class TypeInfo {
  public:
    TypeInfo(std::string name, std::type_index type) : name(std::move(name)), type(type) {}

    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> create;
    bool isTransform = false;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
};

}  // namespace engine
