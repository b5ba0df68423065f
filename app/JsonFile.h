#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Result.h"

namespace app {

// JSON that a person wrote (a viewer script, a config file): a mistake is named by file, line
// and column, as a compiler would ("viewer.json:3:14: ...").
class JsonFile {
  public:
    // Parses `text`; `name` is how the error names the file.
    static engine::Result<nlohmann::json> Parse(const std::string& text, const std::string& name);
    // Reads and parses the file; a file that cannot be read says so.
    static engine::Result<nlohmann::json> Read(const std::string& path, const std::string& what,
                                               std::string* text = nullptr);
    // "name:line:column" of a byte offset into the text (both counted from 1).
    static std::string Where(const std::string& text, size_t offset, const std::string& name);
};

}  // namespace app
