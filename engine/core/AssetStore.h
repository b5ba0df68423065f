#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

namespace engine {

class Runtime;

// Assets under the assets folder by relative path, loaded once and shared. Each asset type
// has one loader; a failed load logs one line naming the asset and reads as empty.
class AssetStore {
public:
    template <class T>
    using Loader = std::function<std::shared_ptr<T>(AssetStore&, const std::string& path,
                                                    std::string& error)>;

    AssetStore(Runtime& runtime, std::string root);

    const std::string& Root() const { return root_; }
    void SetRoot(std::string root) { root_ = std::move(root); }
    Runtime& GetRuntime() { return runtime_; }

    // Joins a relative path to the root; false for absolute paths and ones that climb out.
    bool Resolve(std::string_view path, std::string& full, std::string& error) const;
    bool Exists(std::string_view path) const;
    bool ReadText(std::string_view path, std::string& out, std::string& error) const;

    template <class T>
    void RegisterLoader(Loader<T> loader) {
        loaders_[std::type_index(typeid(T))] = [loader](AssetStore& s, const std::string& p,
                                                        std::string& e) {
            return std::static_pointer_cast<void>(loader(s, p, e));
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
    void ClearCache() {
        cache_.clear();
        failed_.clear();
    }

private:
    using ErasedLoader =
        std::function<std::shared_ptr<void>(AssetStore&, const std::string&, std::string&)>;
    static std::string Key(std::type_index type, const std::string& path);
    std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path);

    Runtime& runtime_;
    std::string root_;
    std::unordered_map<std::type_index, ErasedLoader> loaders_;
    std::unordered_map<std::string, std::shared_ptr<void>> cache_;
    std::unordered_set<std::string> failed_;
};

}  // namespace engine
