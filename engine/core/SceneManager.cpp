/*
 * Keeps the list of scenes that can be loaded and swaps the running scene for another. LoadScene
 * only checks a request and stores its index in pending_; ProcessPendingLoad later hands that
 * index to LoadSceneNow, which can also be called directly. LoadSceneNow builds the new objects
 * beside the old ones, and only after success removes the old, records the active scene, activates
 * the new and tells the listeners.
 */
#include "engine/core/SceneManager.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"

namespace engine {

Status SceneManager::LoadBuildList() {
    Result<std::shared_ptr<nlohmann::json>> read =
        SceneLoader::ReadDocument(runtime_.Assets(), "build.json");
    if (!read) return read.AsStatus().WithContext("build.json");
    const std::shared_ptr<nlohmann::json> doc = read.TakeValue();
    if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array()) {
        return Status::Failure("build.json: expected {\"scenes\": [...]}");
    }
    // Entries gather in a local list, so a bad one returns early with the previous build_ intact.
    std::vector<BuildScene> scenes;
    for (const auto& s : (*doc)["scenes"]) {
        BuildScene entry;
        if (s.is_string()) {
            entry.path = s.get<std::string>();
            // With no name given, the file stem serves: "scenes/start.json" becomes "start".
            entry.name = std::filesystem::path(entry.path).stem().string();
        } else if (s.is_object() && s.contains("path") && s["path"].is_string()) {
            entry.path = s["path"].get<std::string>();
            entry.name = s.contains("name") && s["name"].is_string()
                             ? s["name"].get<std::string>()
                             : std::filesystem::path(entry.path).stem().string();
        } else {
            return Status::Failure("build.json: each scene is a path or {\"name\", \"path\"}");
        }
        scenes.push_back(std::move(entry));
    }
    build_ = std::move(scenes);
    return Status::Success();
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    // The first match wins, so a later scene with a duplicate name can be reached only by index.
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i].name == name) return static_cast<int>(i);
    return -1;
}

void SceneManager::LoadScene(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        runtime_.GetLog().Error("scene '" + std::string(name) + "' is not in the build list");
        return;
    }
    // One slot, not a queue: a second request before processing replaces the first.
    pending_ = index;
}

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuild()) {
        runtime_.GetLog().Error("no scene with build index " + std::to_string(buildIndex) +
                                " (the build has " + std::to_string(SceneCountInBuild()) + ")");
        return;
    }
    pending_ = buildIndex;
}

void SceneManager::ProcessPendingLoad() {
    if (pending_ < 0) return;
    int index = pending_;
    // Cleared before loading, so a LoadScene call made during the load stays pending for the next
    // round, and a failed load is not retried.
    pending_ = -1;
    LoadSceneNow(index);
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        runtime_.GetLog().Error("scene '" + std::string(name) + "' is not in the build list");
        return false;
    }
    return LoadSceneNow(index);
}

bool SceneManager::LoadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuild()) {
        runtime_.GetLog().Error("no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    const BuildScene& scene = build_[buildIndex];
    Result<std::shared_ptr<nlohmann::json>> doc =
        SceneLoader::ReadDocument(runtime_.Assets(), scene.path);
    if (!doc) {
        runtime_.GetLog().Error("scene '" + scene.name + "' (" + scene.path + "): " + doc.Error());
        return false;
    }
    // The new scene is made first, so bad data leaves the old one running.
    std::vector<SceneObject*> made;
    // Build needs an open batch; it is closed before the result is checked, so failure cannot
    // leave it open.
    runtime_.BeginBatch();
    Status built = SceneLoader::Build(runtime_, **doc, scene.path, nullptr, made);
    runtime_.EndBatch();
    if (!built) {
        runtime_.DiscardLoaded(made);
        runtime_.GetLog().Error(built.Error());
        return false;
    }
    // The new objects already exist here, so they are passed along to outlast the old scene.
    runtime_.DestroySceneObjects(made);
    // Set before activation, so code run from there on sees the new scene as active.
    activeName_ = scene.name;
    activeIndex_ = buildIndex;
    ++loadCount_;
    runtime_.ActivateLoaded(made);
    for (auto& listener : listeners_) listener(activeName_);
    return true;
}

}  // namespace engine
