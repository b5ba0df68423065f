#pragma once

namespace engine {

class TypeRegistry;
class AssetStore;

// The engine's own component types and asset loaders; every Runtime starts with them.
void RegisterEngineTypes(TypeRegistry& registry);
void RegisterEngineLoaders(AssetStore& assets);

}  // namespace engine
