#pragma once

namespace engine {
// A forward declaration is enough for a reference parameter.
class TypeRegistry;
}

namespace service {

void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace service
