#include "engine/render/TextureLoader.h"

#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"

namespace engine {

std::shared_ptr<Texture> TextureLoader::Load(AssetStore& store, const std::string& path,
                                             std::string& error) {
    std::string full;
    if (!store.Resolve(path, full, error)) return nullptr;
    auto image = Image::LoadFile(full);
    if (!image) return error = image.Error(), nullptr;
    RenderSystem& rs = store.GetRuntime().Get<RenderSystem>();
    if (!rs.HasGpu())
        return std::make_shared<Texture>(
            Texture::Detached(image.Value().Width(), image.Value().Height(), path));
    auto tex = Texture::FromImage(image.Value());
    if (!tex) return error = tex.Error(), nullptr;
    tex.Value().SetName(path);
    return std::make_shared<Texture>(tex.TakeValue());
}

}  // namespace engine
