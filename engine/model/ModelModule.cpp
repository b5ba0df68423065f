/*
 * Registers the skinned mesh component type and routes both glTF file extensions to one reader, so
 * text and binary models take the same path into the asset store.
 */
#include "engine/model/ModelModule.h"

#include "engine/core/AssetStore.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/TypeRegistry.h"
#include "engine/model/GltfImporter.h"
#include "engine/model/SkinnedMeshRenderer.h"

namespace engine {

void ModelModule::RegisterTypes(TypeRegistry& registry) const {
    registry.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
}

void ModelModule::RegisterLoaders(AssetStore& assets) const {
    assets.RegisterContainer(".gltf", &GltfImporter::Read);
    assets.RegisterContainer(".glb", &GltfImporter::Read);
}

}  // namespace engine
