#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

class Runtime;
class SceneObject;
class Transform;
class Template;
class AssetStore;

// Makes scene objects from scene and template files. All or nothing: on bad data it logs
// one error naming the file, object and field, and nothing of that file remains.
class SceneLoader {
  public:
    // Makes the objects of a parsed document without sending hooks (the runtime must be in a
    // batch). Roots of the file go under `parent` when given.
    static bool Build(Runtime& runtime, const nlohmann::json& document, const std::string& file,
                      Transform* parent, std::vector<SceneObject*>& made, std::string& error);
    // Build + hooks; logs the error. Returns the first root of the file, or null.
    static SceneObject* Instantiate(Runtime& runtime, const nlohmann::json& document,
                                    const std::string& file, Transform* parent = nullptr);
    static SceneObject* Instantiate(Runtime& runtime, const Template& source,
                                    Transform* parent = nullptr);
    // Reads and parses a file under the assets folder.
    static bool ReadDocument(AssetStore& assets, const std::string& path,
                             std::shared_ptr<nlohmann::json>& out, std::string& error);
    static std::shared_ptr<Template> LoadTemplate(AssetStore& assets, const std::string& path,
                                                  std::string& error);
};

}  // namespace engine
