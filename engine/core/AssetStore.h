#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Result.h"
#include "engine/core/Status.h"

namespace engine {

class Runtime;

// Assets under the assets folder by relative path, loaded once and shared. Each asset type
// has one loader; a failed load logs one line naming the asset and reads as empty.
class AssetStore {
  public:
    // A file that holds several assets ("models/a.gltf"): reading it Puts each part under
    // "file#part". Loading "file#part" of any type reads the file once first.
    using ContainerReader = std::function<Status(AssetStore&, const std::string& file)>;

    template <class T>
    using Loader = std::function<Result<std::shared_ptr<T>>(AssetStore&, const std::string& path)>;

    AssetStore(Runtime& runtime, std::string root);

    const std::string& Root() const { return root_; }
    void SetRoot(std::string root) { root_ = std::move(root); }
    Runtime& GetRuntime() { return runtime_; }

    // Joins a relative path to the root; fails for absolute paths and ones that climb out.
    Result<std::string> Resolve(std::string_view path) const;
    bool Exists(std::string_view path) const;
    Result<std::string> ReadText(std::string_view path) const;

    template <class T>
    void RegisterLoader(Loader<T> loader) {
        loaders_[std::type_index(typeid(T))] =
            [loader](AssetStore& s, const std::string& p) -> Result<std::shared_ptr<void>> {
            Result<std::shared_ptr<T>> asset = loader(s, p);
            if (!asset) return asset.AsStatus();
            return std::static_pointer_cast<void>(asset.TakeValue());
        };
    }
    template <class T>
    bool HasLoader() const {
        return loaders_.count(std::type_index(typeid(T))) > 0;
    }
    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadErased(std::type_index(typeid(T)), path));
    }
    // Registers an asset made in code under a path.
    template <class T>
    void Put(const std::string& path, std::shared_ptr<T> asset) {
        cache_[Key(std::type_index(typeid(T)), path)] = std::move(asset);
    }
    // Only what is already loaded or Put; null otherwise, and nothing is logged.
    template <class T>
    std::shared_ptr<T> Find(const std::string& path) const {
        auto it = cache_.find(Key(std::type_index(typeid(T)), path));
        return it == cache_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    // `extension` with its dot (".gltf"); the case of the file name does not matter.
    void RegisterContainer(const std::string& extension, ContainerReader reader);
    void ClearCache() {
        cache_.clear();
        failed_.clear();
        containersRead_.clear();
    }

  private:
    using ErasedLoader =
        std::function<Result<std::shared_ptr<void>>(AssetStore&, const std::string&)>;
    static std::string Key(std::type_index type, const std::string& path);
    std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path);
    Status ReadContainer(const std::string& file);

    Runtime& runtime_;
    std::string root_;
    std::unordered_map<std::type_index, ErasedLoader> loaders_;
    std::unordered_map<std::string, std::shared_ptr<void>> cache_;
    std::unordered_set<std::string> failed_;
    std::unordered_map<std::string, ContainerReader> containers_;
    // File -> how reading it went.
    std::unordered_map<std::string, Status> containersRead_;
};

}  // namespace engine
