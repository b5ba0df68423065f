#pragma once

#include <string>
#include <string_view>

namespace engine {

// Shader names as written in material files ("unlit", "lit", "transparent", "tint", "ui",
// "lens_distortion", "blit") and the built-in names they stand for. Other names (custom
// shader assets such as "shaders/x") pass through unchanged.
class ShaderNames {
  public:
    static std::string Canonical(std::string_view name);
    // Whether the name is a shader asset path: files "<name>.vert" and "<name>.frag".
    static bool IsAssetPath(std::string_view name);
};

}  // namespace engine
