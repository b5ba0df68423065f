#pragma once

namespace engine {

class TypeRegistry;
class AssetStore;

// Clip player and animator component types, and clip assets ("clips/x.json").
void RegisterAnimTypes(TypeRegistry& registry);
void RegisterAnimLoaders(AssetStore& assets);

}  // namespace engine
