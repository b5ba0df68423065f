#pragma once

#include <string>

#include "engine/core/Status.h"

namespace engine {

class AssetStore;

// Reads a glTF 2.0 model ("models/x.gltf" or ".glb") into the asset store, as parts of the
// file:
//   "#scene"        the node tree, a template of scene objects (one per node, named like it)
//   "#mesh<m>.<p>"  the meshes, one per primitive; "#skinmesh<m>.<p>" when skinned
//   "#skin<s>", "#material<i>", "#texture<i>"
//   "#anim/<name>"  each animation as a clip whose curves name the nodes by path from the
//                   object that places the model, so the ride's clip players play it
// glTF is right-handed and the engine left-handed: x is mirrored on the way in.
// On bad data nothing is stored and the failure names the fault.
class GltfImporter {
  public:
    static Status Read(AssetStore& store, const std::string& file);
};

}  // namespace engine
