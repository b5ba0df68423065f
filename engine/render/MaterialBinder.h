#pragma once

#include "engine/core/Result.h"
#include "engine/render/Material.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"

namespace engine {

// Hands a material's properties to a program in use. Every material uniform of the program
// (those named with a leading '_') is set on each call, so nothing carries over from the
// previous material drawn with the same program: a missing colour is white, a missing
// float 0 ("_Center" (0.5, 0.5)), a missing texture a white pixel.
class MaterialBinder {
  public:
    // Needs the GL context current (it makes the white fallback texture).
    static Result<MaterialBinder> Create();

    // Binds textures from unit 0 upwards. `mainTexture`, when given, stands in for the
    // material's "_MainTex" (a pass's source image).
    void Apply(const Material& material, const ShaderProgram& program,
               const Texture* mainTexture = nullptr) const;

    // Blend and depth-write state for a blend mode.
    static void ApplyBlendMode(Material::BlendMode mode);

    const Texture& White() const { return white_; }

  private:
    Texture white_;
};

}  // namespace engine
