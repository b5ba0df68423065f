#pragma once

#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/Mesh.h"

namespace engine {

class AssetStore;

// Mesh assets: a built-in primitive ("mesh:box", "mesh:sphere", ...) or a JSON file of
// "positions", "normals", "uvs" and "indices".
class MeshLoader {
  public:
    static Result<std::shared_ptr<Mesh>> Load(AssetStore& store, const std::string& path);
};

}  // namespace engine
