/*
 * Owns the type records and indexes them by name and by C++ type; both lookups return null for an
 * unknown key.
 */
#include "engine/core/TypeRegistry.h"

namespace engine {

TypeInfo& TypeRegistry::Add(std::string name, std::type_index type) {
    // Adding a known type again returns its existing record and ignores the new name.
    if (auto it = byType_.find(type); it != byType_.end()) return *it->second;
    types_.push_back(std::make_unique<TypeInfo>(name, type));
    TypeInfo* info = types_.back().get();
    byName_[name] = info;
    byType_.emplace(type, info);
    return *info;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

}  // namespace engine
