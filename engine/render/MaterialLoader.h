#pragma once

#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/Material.h"

namespace engine {

class AssetStore;

// Material assets: a JSON object with "shader" (a built-in name or an asset path of a
// .vert/.frag pair), "blend" and "colors", "vectors", "floats", "textures" by property name.
// With a GPU the shader is built at load, so a broken one is this material's error.
class MaterialLoader {
  public:
    static Result<std::shared_ptr<Material>> Load(AssetStore& store, const std::string& path);
};

}  // namespace engine
