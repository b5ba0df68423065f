#pragma once

#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/Texture.h"

namespace engine {

class AssetStore;

// Texture assets: image files under the assets folder, uploaded when there is a GPU (else a
// texture that knows only its size).
class TextureLoader {
  public:
    static Result<std::shared_ptr<Texture>> Load(AssetStore& store, const std::string& path);
};

}  // namespace engine
