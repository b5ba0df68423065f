#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Status.h"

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
    // `made` holds what was made even on failure, for the caller to discard.
    static Status Build(Runtime& runtime, const nlohmann::json& document, const std::string& file,
                        Transform* parent, std::vector<SceneObject*>& made);
    // Build + hooks; logs the error. Returns the first root of the file, or null.
    static SceneObject* Instantiate(Runtime& runtime, const nlohmann::json& document,
                                    const std::string& file, Transform* parent = nullptr);
    static SceneObject* Instantiate(Runtime& runtime, const Template& source,
                                    Transform* parent = nullptr);
    // Reads and parses a file under the assets folder.
    static Result<std::shared_ptr<nlohmann::json>> ReadDocument(AssetStore& assets,
                                                                const std::string& path);
    static Result<std::shared_ptr<Template>> LoadTemplate(AssetStore& assets,
                                                          const std::string& path);
};

}  // namespace engine
