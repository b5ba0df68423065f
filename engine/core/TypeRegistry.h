#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/TypeInfo.h"

namespace engine {

// Component types by name and by C++ type, with their fields and operations.
class TypeRegistry {
  public:
    // Defined in TypeBuilder.h: registers T under the name and runs T::Describe.
    template <class T>
    TypeInfo& Register(std::string name);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    size_t Count() const { return types_.size(); }

    TypeInfo& Add(std::string name, std::type_index type);

  private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

}  // namespace engine
