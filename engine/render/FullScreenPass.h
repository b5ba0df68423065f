#pragma once

#include <GLES3/gl3.h>

#include "engine/core/Result.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialBinder.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"

namespace engine {

// Draws one triangle covering the viewport, for image passes (copies), or a grid of cells for
// programs that ask for one with a uGridCells uniform (lens distortion). Programs for it take
// their coordinates from gl_VertexID (see BuiltinShaders).
class FullScreenPass {
  public:
    // Replace writes the viewport; Over lays a premultiplied picture (what a camera that keeps
    // the picture under it drew on clear) over what is there.
    enum class Compose { kReplace, kOver };

    FullScreenPass() = default;
    ~FullScreenPass();
    FullScreenPass(FullScreenPass&& other) noexcept;
    FullScreenPass& operator=(FullScreenPass&& other) noexcept;
    FullScreenPass(const FullScreenPass&) = delete;
    FullScreenPass& operator=(const FullScreenPass&) = delete;

    static Result<FullScreenPass> Create();

    // Renders `source` through `program` with `material`'s properties into the framebuffer
    // `target` (viewport x, y, width, height in its pixels). "_Aspect" is set to the
    // viewport's width / height. GL state is as before afterwards.
    Status Run(const Texture& source, GLuint target, int x, int y, int width, int height,
               const ShaderProgram& program, const Material& material, const MaterialBinder& binder,
               Compose compose = Compose::kReplace) const;
    Status Run(const Texture& source, const RenderTarget& target, const ShaderProgram& program,
               const Material& material, const MaterialBinder& binder,
               Compose compose = Compose::kReplace) const;

    // Just the draw call, with whatever program and state are current (one triangle).
    void Draw() const;
    // The draw call for `program`: its grid when it has one, else one triangle.
    void Draw(const ShaderProgram& program) const;

  private:
    GLuint vao_ = 0;
};

}  // namespace engine
