#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Status.h"

namespace engine {

class Runtime;

struct BuildScene {
    std::string name;  // what LoadScene(name) takes
    std::string path;  // scene file under the assets folder
};

// The build list and the active scene. Loads asked for during a frame happen at its end.
class SceneManager {
  public:
    explicit SceneManager(Runtime& runtime) : runtime_(runtime) {}

    // Reads assets/build.json: {"scenes": ["scenes/start.json", {"name": .., "path": ..}]}.
    Status LoadBuildList();
    void SetBuildList(std::vector<BuildScene> scenes) { build_ = std::move(scenes); }
    const std::vector<BuildScene>& BuildList() const { return build_; }
    int SceneCountInBuild() const { return static_cast<int>(build_.size()); }
    int BuildIndexOf(std::string_view name) const;

    // Deferred to the end of the frame; an unknown scene logs an error and changes nothing.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    // At once (start of a run, tools, tests). False when nothing changed.
    bool LoadSceneNow(int buildIndex);
    bool LoadSceneNow(std::string_view name);
    bool HasPendingLoad() const { return pending_ >= 0; }
    void ProcessPendingLoad();

    const std::string& ActiveSceneName() const { return activeName_; }
    int ActiveSceneBuildIndex() const { return activeIndex_; }
    int LoadCount() const { return loadCount_; }

    // Called after each scene load with the scene's name.
    void AddLoadedListener(std::function<void(const std::string&)> listener) {
        listeners_.push_back(std::move(listener));
    }

  private:
    Runtime& runtime_;
    std::vector<BuildScene> build_;
    std::string activeName_;
    int activeIndex_ = -1;
    int pending_ = -1;
    int loadCount_ = 0;
    std::vector<std::function<void(const std::string&)>> listeners_;
};

}  // namespace engine
