#pragma once

#include <GLES3/gl3.h>

namespace engine::gl {

// Saves the GL state a pass commonly changes and puts it back when it goes out of scope:
// framebuffers, viewport, scissor, program, vertex array, blend, depth, culling and the
// textures bound on the first units.
class GlStateGuard {
  public:
    GlStateGuard();
    ~GlStateGuard();
    GlStateGuard(const GlStateGuard&) = delete;
    GlStateGuard& operator=(const GlStateGuard&) = delete;

  private:
    static constexpr int kTextureUnits = 4;

    GLint drawFramebuffer_ = 0;
    GLint readFramebuffer_ = 0;
    GLint viewport_[4] = {};
    GLint scissorBox_[4] = {};
    GLboolean scissorTest_ = GL_FALSE;
    GLint program_ = 0;
    GLint vertexArray_ = 0;
    GLboolean blend_ = GL_FALSE;
    GLint blendSrcRgb_ = 0, blendDstRgb_ = 0, blendSrcAlpha_ = 0, blendDstAlpha_ = 0;
    GLint blendEquationRgb_ = 0, blendEquationAlpha_ = 0;
    GLboolean depthTest_ = GL_FALSE;
    GLboolean depthMask_ = GL_TRUE;
    GLboolean cullFace_ = GL_FALSE;
    GLint activeTexture_ = GL_TEXTURE0;
    GLint textures_[kTextureUnits] = {};
};

}  // namespace engine::gl
