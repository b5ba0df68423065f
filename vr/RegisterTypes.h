/*
 * Declares the single call that registers the module's component types.
 */
#pragma once

namespace engine {
class TypeRegistry;
}

namespace vr {

void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace vr
