#include "engine/core/AssetStore.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Runtime.h"

namespace engine {

AssetStore::AssetStore(Runtime& runtime, std::string root)
    : runtime_(runtime), root_(std::move(root)) {}

bool AssetStore::Resolve(std::string_view path, std::string& full, std::string& error) const {
    std::filesystem::path p{std::string(path)};
    if (path.empty() || p.is_absolute()) {
        error = "asset path must be relative";
        return false;
    }
    for (const auto& part : p)
        if (part == "..") {
            error = "asset path must not leave the assets folder";
            return false;
        }
    full = (std::filesystem::path(root_) / p).string();
    return true;
}

bool AssetStore::Exists(std::string_view path) const {
    std::string full, error;
    if (!Resolve(path, full, error)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(full, ec);
}

bool AssetStore::ReadText(std::string_view path, std::string& out, std::string& error) const {
    std::string full;
    if (!Resolve(path, full, error)) return false;
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        error = "cannot open " + full;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + full;
        return false;
    }
    out = ss.str();
    return true;
}

std::string AssetStore::Key(std::type_index type, const std::string& path) {
    return std::string(type.name()) + "|" + path;
}

std::shared_ptr<void> AssetStore::LoadErased(std::type_index type, const std::string& path) {
    std::string key = Key(type, path);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    if (failed_.count(key)) return nullptr;
    auto loader = loaders_.find(type);
    std::string error;
    std::shared_ptr<void> asset;
    if (loader == loaders_.end())
        error = "no loader for this kind of asset";
    else
        asset = loader->second(*this, path, error);
    if (!asset) {
        failed_.insert(key);
        runtime_.GetLog().Error("asset '" + path + "': " + (error.empty() ? "not loaded" : error));
        return nullptr;
    }
    cache_[key] = asset;
    return asset;
}

}  // namespace engine
