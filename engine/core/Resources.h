#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Runtime;
class Template;
class SceneObject;
class Transform;

// Loadable resources by path, under assets/resources: templates ("ZelkorResources/VRSensor"
// is resources/ZelkorResources/VRSensor.json) and built-in texts ("Localization/English").
// A missing resource is an empty result.
class Resources {
  public:
    explicit Resources(Runtime& runtime) : runtime_(runtime) {}

    std::shared_ptr<Template> Load(std::string_view path);
    std::optional<std::string> LoadText(std::string_view path);
    // Instantiates the template at `path`; null when it is missing or bad.
    SceneObject* Instantiate(std::string_view path, Transform* parent = nullptr);
    // Asset path of a resource file with the given extension.
    static std::string AssetPath(std::string_view path, std::string_view extension);

  private:
    Runtime& runtime_;
};

}  // namespace engine
