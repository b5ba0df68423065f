#include "engine/core/AssetStore.h"

#include <cctype>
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

void AssetStore::RegisterContainer(const std::string& extension, ContainerReader reader) {
    std::string ext = extension;
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    containers_[ext] = std::move(reader);
}

bool AssetStore::ReadContainer(const std::string& file, std::string& error) {
    if (auto it = containersRead_.find(file); it != containersRead_.end()) {
        error = it->second;
        return error.empty();
    }
    std::string ext = std::filesystem::path(file).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto reader = containers_.find(ext);
    if (reader == containers_.end()) {
        error = "no reader for " +
                (ext.empty() ? std::string("files without an extension") : "'" + ext + "' files");
    } else {
        // Marked first, so a part that names its own file cannot loop.
        containersRead_[file] = "read while being read";
        if (!reader->second(*this, file, error) && error.empty()) error = "not read";
    }
    containersRead_[file] = error;
    return error.empty();
}

std::shared_ptr<void> AssetStore::LoadErased(std::type_index type, const std::string& path) {
    std::string key = Key(type, path);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    if (failed_.count(key)) return nullptr;
    std::string error;
    std::shared_ptr<void> asset;
    auto loader = loaders_.find(type);
    if (size_t hash = path.find('#'); hash != std::string::npos) {
        const std::string file = path.substr(0, hash);
        if (!ReadContainer(file, error)) {
        } else if (auto it = cache_.find(key); it != cache_.end()) {
            return it->second;
        } else {
            error = file + " has no part '" + path.substr(hash + 1) + "' of this kind";
        }
    } else if (loader == loaders_.end())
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
