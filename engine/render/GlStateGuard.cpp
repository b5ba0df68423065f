/*
 * The constructor reads the current GL state into members and the destructor sets those values
 * again, so the drawing code between the two can change them freely. Both need the same GL context
 * current. State that is not read here, such as the depth function, the array buffer binding or
 * textures on units from kTextureUnits up, stays as that code left it.
 */
#include "engine/render/GlStateGuard.h"

namespace engine::gl {

GlStateGuard::GlStateGuard() {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox_);
    scissorTest_ = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray_);
    blend_ = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb_);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb_);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha_);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha_);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquationRgb_);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEquationAlpha_);
    depthTest_ = glIsEnabled(GL_DEPTH_TEST);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask_);
    cullFace_ = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
    // GL reports the 2D texture of the active unit only, so each unit is made active in turn. The
    // active unit is read before this loop, which overwrites it.
    for (int i = 0; i < kTextureUnits; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures_[i]);
    }
    glActiveTexture(static_cast<GLenum>(activeTexture_));
}

GlStateGuard::~GlStateGuard() {
    const auto setEnabled = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    // Draw and read framebuffers are bound separately, since a blit may have had two different
    // ones bound; GL_FRAMEBUFFER would set both to one.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glScissor(scissorBox_[0], scissorBox_[1], scissorBox_[2], scissorBox_[3]);
    setEnabled(GL_SCISSOR_TEST, scissorTest_);
    glUseProgram(static_cast<GLuint>(program_));
    glBindVertexArray(static_cast<GLuint>(vertexArray_));
    setEnabled(GL_BLEND, blend_);
    // Factors are put back even when blending was off, because the next glEnable(GL_BLEND) would
    // use them.
    glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb_), static_cast<GLenum>(blendDstRgb_),
                        static_cast<GLenum>(blendSrcAlpha_), static_cast<GLenum>(blendDstAlpha_));
    glBlendEquationSeparate(static_cast<GLenum>(blendEquationRgb_),
                            static_cast<GLenum>(blendEquationAlpha_));
    setEnabled(GL_DEPTH_TEST, depthTest_);
    glDepthMask(depthMask_);
    setEnabled(GL_CULL_FACE, cullFace_);
    for (int i = 0; i < kTextureUnits; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures_[i]));
    }
    // Must come last, as the loop leaves unit kTextureUnits - 1 active.
    glActiveTexture(static_cast<GLenum>(activeTexture_));
}

}  // namespace engine::gl
