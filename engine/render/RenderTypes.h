#pragma once

namespace engine {

class TypeRegistry;
class AssetStore;

// The render module's component types (Camera, MeshFilter, Renderer, MeshRenderer, Light,
// SceneRenderSettings)
// and asset loaders (materials, textures, meshes).
void RegisterRenderTypes(TypeRegistry& registry);
void RegisterRenderLoaders(AssetStore& assets);

}  // namespace engine
