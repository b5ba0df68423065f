#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

// A loadable object tree (a resource): the parsed file, instantiated by the scene loader.
class Template {
  public:
    Template(std::string path, std::shared_ptr<const nlohmann::json> document)
        : path_(std::move(path)), document_(std::move(document)) {}

    const std::string& Path() const { return path_; }
    const nlohmann::json& Document() const { return *document_; }

  private:
    std::string path_;
    std::shared_ptr<const nlohmann::json> document_;
};

}  // namespace engine
