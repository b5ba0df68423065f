/*
 * Declares the call that adds the baked types to a TypeRegistry.
 */
#pragma once

namespace engine {
class TypeRegistry;
}

namespace baked {

void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace baked
