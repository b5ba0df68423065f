/*
 * Hands the render module's component types to a type registry, each under a name, and its asset
 * loaders to an asset store, each under the type it loads. The two functions are independent and
 * touch nothing but the object passed in.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/AssetStore.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MaterialLoader.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshLoader.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderSettings.h"
#include "engine/render/TextureLoader.h"

namespace engine {

void RegisterRenderTypes(TypeRegistry& registry) {
    // The name is a string of its own, so renaming the class does not change what it is registered
    // as.
    registry.Register<Camera>("Camera");
    registry.Register<MeshFilter>("MeshFilter");
    registry.Register<Renderer>("Renderer");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<Light>("Light");
    registry.Register<SceneRenderSettings>("SceneRenderSettings");
}

void RegisterRenderLoaders(AssetStore& assets) {
    // typeid drops const, so fields of const meshes and textures use these too.
    assets.RegisterLoader<Material>(&MaterialLoader::Load);
    assets.RegisterLoader<Texture>(&TextureLoader::Load);
    assets.RegisterLoader<Mesh>(&MeshLoader::Load);
}

}  // namespace engine
