/*
 * Draws image passes from a vertex array that has no attributes, so the vertex shader has to
 * derive its positions itself. Run checks its input, sets framebuffer, viewport and blending under
 * a state guard, has the binder apply the material, and leaves the choice between triangle and
 * grid to Draw. The object owns just the vertex array; 0 means none, which is the state after
 * default construction or a move, and Run refuses it.
 */
#include "engine/render/FullScreenPass.h"

#include <string>

#include "engine/render/BuiltinShaders.h"
#include "engine/render/GlErrors.h"
#include "engine/render/GlStateGuard.h"

namespace engine {

FullScreenPass::~FullScreenPass() {
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
}

FullScreenPass::FullScreenPass(FullScreenPass&& other) noexcept : vao_(other.vao_) {
    // Without this the source's destructor would delete the array that now belongs to this object.
    other.vao_ = 0;
}

FullScreenPass& FullScreenPass::operator=(FullScreenPass&& other) noexcept {
    if (this != &other) {
        if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
        vao_ = other.vao_;
        other.vao_ = 0;
    }
    return *this;
}

Result<FullScreenPass> FullScreenPass::Create() {
    FullScreenPass pass;
    glGenVertexArrays(1, &pass.vao_);
    if (pass.vao_ == 0 || !WASP_GL_CHECK("FullScreenPass::Create")) {
        return Result<FullScreenPass>::Failure("cannot create a vertex array");
    }
    return Result<FullScreenPass>::Success(std::move(pass));
}

void FullScreenPass::Draw() const {
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void FullScreenPass::Draw(const ShaderProgram& program) const {
    static const std::string kGridCells = "uGridCells";
    // glUniform1i writes to the current program, so `program` must already be in use. A negative
    // location means it has no such uniform and gets the plain triangle.
    const GLint cells = program.UniformLocation(kGridCells);
    if (cells < 0) return Draw();
    constexpr int n = BuiltinShaders::kLensGridCells;
    glUniform1i(cells, n);
    glBindVertexArray(vao_);
    // Two triangles, thus six vertices, per cell: an n of 4 would give 6 * 4 * 4 = 96 vertices.
    glDrawArrays(GL_TRIANGLES, 0, 6 * n * n);
    glBindVertexArray(0);
}

Status FullScreenPass::Run(const Texture& source, GLuint target, int x, int y, int width,
                           int height, const ShaderProgram& program, const Material& material,
                           const MaterialBinder& binder, Compose compose) const {
    if (vao_ == 0) return Status::Failure("full-screen pass was not created");
    if (!program.Valid()) return Status::Failure("full-screen pass without a program");
    if (width <= 0 || height <= 0) return Status::Failure("full-screen pass: empty viewport");
    gl::GlStateGuard guard;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(x, y, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    if (compose == Compose::kOver) {
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // The source colour is already multiplied by its alpha, so it is added unscaled: (0.5, 0,
        // 0, 0.5) over white gives red 1, green 0.5, blue 0.5.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    program.Use();
    binder.Apply(material, program, &source);
    static const std::string kAspect = "_Aspect", kOutside = "uOutside";
    program.SetFloat(kAspect, static_cast<float>(width) / static_cast<float>(height));
    // Under kOver a zero colour adds nothing and keeps what is in the target; with blending off
    // the value is written as it is, hence opaque black.
    program.SetVec4(
        kOutside, compose == Compose::kOver ? glm::vec4(0.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    Draw(program);
    if (!WASP_GL_CHECK("FullScreenPass::Run")) {
        return Status::Failure("full-screen pass with shader '" + program.Name() +
                               "' raised a GL error");
    }
    return Status::Success();
}

Status FullScreenPass::Run(const Texture& source, const RenderTarget& target,
                           const ShaderProgram& program, const Material& material,
                           const MaterialBinder& binder, Compose compose) const {
    return Run(source, target.Framebuffer(), target.X(), target.Y(), target.Width(),
               target.Height(), program, material, binder, compose);
}

}  // namespace engine
