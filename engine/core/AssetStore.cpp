/*
 * Turns relative asset paths into shared objects through a cache keyed by type and path. A plain
 * path goes to the loader of its type, while "file#part" has the whole file read by a container
 * reader, which Puts its parts into the same cache. Failures are remembered as well as successes,
 * so neither a bad asset nor a bad container is tried again before ClearCache.
 */
#include "engine/core/AssetStore.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Runtime.h"

namespace engine {

AssetStore::AssetStore(Runtime& runtime, std::string root)
    : runtime_(runtime), root_(std::move(root)) {}

Result<std::string> AssetStore::Resolve(std::string_view path) const {
    std::filesystem::path p{std::string(path)};
    // Joining an absolute path to the root would drop the root, so it is refused here.
    if (path.empty() || p.is_absolute()) return Status::Failure("asset path must be relative");
    // Whole path elements are compared: "a..b" passes, while "a/../b" fails even though it would
    // end up inside the folder.
    for (const auto& part : p)
        if (part == "..") return Status::Failure("asset path must not leave the assets folder");
    return (std::filesystem::path(root_) / p).string();
}

bool AssetStore::Exists(std::string_view path) const {
    Result<std::string> full = Resolve(path);
    if (!full) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(*full, ec);
}

Result<std::string> AssetStore::ReadText(std::string_view path) const {
    Result<std::string> full = Resolve(path);
    if (!full) return full;
    std::ifstream in(*full, std::ios::binary);
    if (!in) return Status::Failure("cannot open " + *full);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return Status::Failure("cannot read " + *full);
    return ss.str();
}

// The type is part of the key, so one path can hold assets of several types side by side.
std::string AssetStore::Key(std::type_index type, const std::string& path) {
    return std::string(type.name()) + "|" + path;
}

void AssetStore::RegisterContainer(const std::string& extension, ContainerReader reader) {
    std::string ext = extension;
    // The cast matters: tolower is undefined for negative char values other than EOF.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    containers_[ext] = std::move(reader);
}

Status AssetStore::ReadContainer(const std::string& file) {
    // Failures are returned from here too, so a file is read once however many of its parts are
    // asked for.
    if (auto it = containersRead_.find(file); it != containersRead_.end()) return it->second;
    std::string ext = std::filesystem::path(file).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto reader = containers_.find(ext);
    Status read;
    if (reader == containers_.end()) {
        read = Status::Failure("no reader for " + (ext.empty()
                                                       ? std::string("files without an extension")
                                                       : "'" + ext + "' files"));
    } else {
        // Marked first, so a part that names its own file cannot loop.
        containersRead_[file] = Status::Failure("read while being read");
        read = reader->second(*this, file);
    }
    containersRead_[file] = read;
    return read;
}

std::shared_ptr<void> AssetStore::LoadErased(std::type_index type, const std::string& path) {
    std::string key = Key(type, path);
    // Looked up before failed_, so an asset Put under a path that failed earlier is still found.
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    if (failed_.count(key)) return nullptr;
    std::string error;
    std::shared_ptr<void> asset;
    auto loader = loaders_.find(type);
    // "models/a.gltf#Body" splits into the file "models/a.gltf" and the part "Body". Parts need no
    // loader for their type, only a container reader for the file.
    if (size_t hash = path.find('#'); hash != std::string::npos) {
        const std::string file = path.substr(0, hash);
        if (Status read = ReadContainer(file); !read) {
            error = read.Error();
        } else if (auto it = cache_.find(key); it != cache_.end()) {
            return it->second;
        } else {
            error = file + " has no part '" + path.substr(hash + 1) + "' of this kind";
        }
    } else if (loader == loaders_.end()) {
        error = "no loader for this kind of asset";
    } else if (Result<std::shared_ptr<void>> loaded = loader->second(*this, path); !loaded) {
        error = loaded.Error();
    } else {
        // A loader may succeed with a null pointer; that counts as a failure below and is logged
        // as "not loaded".
        asset = loaded.TakeValue();
    }
    if (!asset) {
        // Later loads of this key return null without another log line.
        failed_.insert(key);
        runtime_.GetLog().Error("asset '" + path + "': " + (error.empty() ? "not loaded" : error));
        return nullptr;
    }
    cache_[key] = asset;
    return asset;
}

}  // namespace engine
