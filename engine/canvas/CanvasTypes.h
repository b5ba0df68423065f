#pragma once

namespace engine {

class TypeRegistry;

// The canvas UI and event system component types.
void RegisterCanvasTypes(TypeRegistry& registry);

}  // namespace engine
