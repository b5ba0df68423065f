#pragma once

#include "engine/core/Module.h"

namespace engine {

// glTF files (".gltf", ".glb") as containers of meshes, materials, textures, skins, clips and
// a node tree that scenes place with "model"; the skinned mesh renderer component.
class ModelModule : public Module {
  public:
    std::string_view Name() const override { return "model"; }
    void RegisterTypes(TypeRegistry& registry) const override;
    void RegisterLoaders(AssetStore& assets) const override;
};

}  // namespace engine
