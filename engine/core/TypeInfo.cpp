#include "engine/core/TypeInfo.h"

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    // Later entries win, so a derived type can redefine a field it inherited.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->name == fieldName) return &*it;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (auto it = methods.rbegin(); it != methods.rend(); ++it)
        if (it->name == methodName) return &*it;
    return nullptr;
}

}  // namespace engine
