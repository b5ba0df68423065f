/*
 * Turns an asset path into a shared texture: the store resolves the path, the file is decoded, and
 * the picture is uploaded if there is a GPU.
 */
#include "engine/render/TextureLoader.h"

#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Result<std::shared_ptr<Texture>> TextureLoader::Load(AssetStore& store, const std::string& path) {
    Result<std::string> full = store.Resolve(path);
    if (!full) return full.AsStatus();
    // Decoded before the GPU test, so an unreadable picture fails in a run without a GPU too.
    auto image = Image::LoadFile(*full);
    if (!image) return Status::Failure(image.Error());
    RenderSystem& rs = store.GetRuntime().Get<RenderSystem>();
    if (!rs.HasGpu())
        return std::make_shared<Texture>(
            Texture::Detached(image.Value().Width(), image.Value().Height(), path));
    auto tex = Texture::FromImage(image.Value());
    if (!tex) return Status::Failure(tex.Error());
    tex.Value().SetName(path);
    return std::make_shared<Texture>(tex.TakeValue());
}

}  // namespace engine
