/*
 * Declares the registration function; a forward declaration of TypeRegistry is enough for it.
 */
#pragma once

namespace engine {
class TypeRegistry;
}

namespace events {

void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace events
