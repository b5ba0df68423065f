/*
 * Loads fonts on demand and keeps them by path and pixel size, with a second map for their GPU
 * textures. An atlas request goes through the font lookup first, so both share one baked font.
 * Failures are remembered too, which keeps a text that asks repeatedly from loading and logging
 * again.
 */
#include "engine/canvas/FontCache.h"

#include <algorithm>

#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/render/Font.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
constexpr int kMaxPixelSize = 256;
}

std::shared_ptr<const Font> FontCache::Get(const std::string& path, int pixelSize) {
    // Clamped before the key is built, so sizes 0 and -5 share the entry for 1, and 400 shares the
    // one for 256.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    Key key{path, pixelSize};
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (failed_.count(key)) return nullptr;
    std::string file = Font::kDefaultPath;
    if (!path.empty()) {
        Result<std::string> full = runtime_.Assets().Resolve(path);
        if (!full) {
            failed_.insert(key);
            runtime_.GetLog().Error("font '" + path + "': " + full.Error());
            return nullptr;
        }
        file = full.TakeValue();
    }
    auto loaded = Font::Load(file, static_cast<float>(pixelSize));
    if (!loaded) {
        failed_.insert(key);
        runtime_.GetLog().Error("font '" + (path.empty() ? file : path) + "': " + loaded.Error());
        return nullptr;
    }
    auto font = std::make_shared<const Font>(loaded.TakeValue());
    fonts_[key] = font;
    return font;
}

std::shared_ptr<const Texture> FontCache::Atlas(const std::string& path, int pixelSize) {
    auto* render = runtime_.Find<RenderSystem>();
    // Nothing is cached without a GPU, so a later call can still succeed once there is one.
    if (!render || !render->HasGpu()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    Key key{path, pixelSize};
    if (auto it = atlases_.find(key); it != atlases_.end()) return it->second;
    auto font = Get(path, pixelSize);
    if (!font) return nullptr;
    auto tex = Texture::FromImage(font->Atlas());
    if (!tex) {
        runtime_.GetLog().Error("font atlas '" + path + "': " + tex.Error());
        // The stored null is found by the lookup above on later calls, so a failed upload is
        // neither retried nor logged again.
        atlases_[key] = nullptr;
        return nullptr;
    }
    auto shared = std::make_shared<const Texture>(tex.TakeValue());
    atlases_[key] = shared;
    return shared;
}

}  // namespace engine
