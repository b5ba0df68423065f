#pragma once

#include <map>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

// Programs by shader name, built on first use from the built-in sources or from sources
// registered here. A shader that failed to build keeps its message and is not rebuilt.
// Needs the GL context current whenever it builds or is destroyed.
class ShaderLibrary {
  public:
    // Adds or replaces sources for a name; a program already built for it is dropped.
    void Register(const std::string& name, std::string vertexSource, std::string fragmentSource);

    // The program for `name`, or why there is none. The pointer stays valid until the name is
    // registered again or the library is destroyed.
    Result<ShaderProgram*> Get(const std::string& name);
    // Changes whenever sources are registered, so callers holding programs know to look again.
    int Generation() const { return generation_; }

  private:
    struct Entry {
        std::string vertex;
        std::string fragment;
        bool built = false;
        ShaderProgram program;
        std::string error;
    };
    std::map<std::string, Entry> entries_;
    int generation_ = 0;
};

}  // namespace engine
