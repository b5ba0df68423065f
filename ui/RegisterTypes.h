/*
 * Declares the function that adds the UI component types to a registry.
 */
#pragma once

namespace engine {
class TypeRegistry;
}

namespace ui {

void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace ui
