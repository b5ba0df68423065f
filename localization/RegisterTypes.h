/*
 * Declares the call that adds the localization component to a type registry.
 */
#pragma once

namespace engine {
class TypeRegistry;
}

namespace localization {

void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace localization
