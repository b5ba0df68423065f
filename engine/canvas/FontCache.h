#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace engine {

class Font;
class Runtime;
class Texture;

// Fonts baked per file and pixel size, with their atlas textures, shared by a run's texts.
// A font that fails to load is reported once and reads as none.
class FontCache {
  public:
    explicit FontCache(Runtime& runtime) : runtime_(runtime) {}

    // `path` under the assets folder; empty = the default font.
    std::shared_ptr<const Font> Get(const std::string& path, int pixelSize);
    // The atlas on the GPU; none without a GPU.
    std::shared_ptr<const Texture> Atlas(const std::string& path, int pixelSize);

  private:
    using Key = std::pair<std::string, int>;
    Runtime& runtime_;
    std::map<Key, std::shared_ptr<const Font>> fonts_;
    std::map<Key, std::shared_ptr<const Texture>> atlases_;
    std::set<Key> failed_;
};

}  // namespace engine
