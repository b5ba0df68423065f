/*
 * Owns or borrows a GL framebuffer that a picture can be drawn into and read back from. Create
 * makes a target that owns its framebuffer, colour texture and optional depth buffer, while View
 * wraps a framebuffer that belongs elsewhere; the flag `view_` decides whether Release deletes
 * anything and where the size comes from. The GL calls need the context current, the ones in the
 * destructor included. Bind leaves its framebuffer bound for the draws that follow, whereas the
 * pixel reads put the read binding back.
 */
#include "engine/render/RenderTarget.h"

#include <cstdio>
#include <string>

#include "engine/render/GlErrors.h"

namespace engine {

RenderTarget::~RenderTarget() { Release(); }

RenderTarget::RenderTarget(RenderTarget&& other) noexcept
    : fbo_(other.fbo_),
      depth_(other.depth_),
      colour_(std::move(other.colour_)),
      view_(other.view_),
      viewX_(other.viewX_),
      viewY_(other.viewY_),
      viewWidth_(other.viewWidth_),
      viewHeight_(other.viewHeight_) {
    // The source must forget the ids, or its destructor would delete the framebuffer and depth
    // buffer that this object now owns. With `view_` cleared as well, it is no longer Valid().
    other.fbo_ = 0;
    other.depth_ = 0;
    other.view_ = false;
}

RenderTarget& RenderTarget::operator=(RenderTarget&& other) noexcept {
    if (this != &other) {
        // Frees what this target held before its ids are overwritten, since nothing else remembers
        // them. The self-assignment test above keeps this from deleting the very objects about to
        // be taken over.
        Release();
        fbo_ = other.fbo_;
        depth_ = other.depth_;
        colour_ = std::move(other.colour_);
        view_ = other.view_;
        viewX_ = other.viewX_;
        viewY_ = other.viewY_;
        viewWidth_ = other.viewWidth_;
        viewHeight_ = other.viewHeight_;
        other.fbo_ = 0;
        other.depth_ = 0;
        other.view_ = false;
    }
    return *this;
}

// Takes the rectangle as given, without checking it, and creates no GL object. The framebuffer has
// to outlive the view.
RenderTarget RenderTarget::View(GLuint framebuffer, int x, int y, int width, int height) {
    RenderTarget view;
    view.fbo_ = framebuffer;
    view.view_ = true;
    view.viewX_ = x;
    view.viewY_ = y;
    view.viewWidth_ = width;
    view.viewHeight_ = height;
    return view;
}

void RenderTarget::Release() {
    if (view_) {  // the framebuffer is someone else's
        fbo_ = 0;
        view_ = false;
        return;
    }
    // An id of 0 means nothing was made, such as the depth buffer of a target created without one.
    // Zeroing the ids afterwards lets Release run again without harm.
    if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
    if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
    fbo_ = 0;
    depth_ = 0;
    colour_ = Texture{};
}

Result<RenderTarget> RenderTarget::Create(int width, int height, bool withDepth) {
    using R = Result<RenderTarget>;
    // Stays 0 if the query gives nothing, and then only the lower bound is tested. With a limit of
    // 4096, 4096x4096 passes and 4097x16 is refused.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || (maxSize > 0 && (width > maxSize || height > maxSize))) {
        return R::Failure("render target size " + std::to_string(width) + "x" +
                          std::to_string(height) + " is out of range");
    }
    auto colour = Texture::CreateEmpty(width, height);
    if (!colour) return R::Failure("render target colour buffer: " + colour.Error());

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);

    // From here on `rt` owns each object as it is generated, so the failure return below frees
    // them through its destructor.
    RenderTarget rt;
    rt.colour_ = colour.TakeValue();
    glGenFramebuffers(1, &rt.fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt.colour_.Id(), 0);
    if (withDepth) {
        glGenRenderbuffers(1, &rt.depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, rt.depth_);
        // Depth (24 bits) and stencil (8 bits) share one buffer, hence the combined attachment
        // point below. It gets the same size as the colour texture.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  rt.depth_);
    }
    // Asks about the framebuffer that is bound now, so it has to come before the earlier one is
    // bound again.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    const bool clean = WASP_GL_CHECK("RenderTarget::Create");
    if (status != GL_FRAMEBUFFER_COMPLETE || !clean) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "framebuffer incomplete (status 0x%04x)",
                      static_cast<unsigned>(status));
        return R::Failure(std::string("render target ") + std::to_string(width) + "x" +
                          std::to_string(height) + ": " + buf);
    }
    return R::Success(std::move(rt));
}

void RenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // A view keeps its offset: one covering the right half of a 1280x720 screen sets the viewport
    // to 640, 0, 640, 720. An owned target starts at 0, 0.
    glViewport(X(), Y(), Width(), Height());
}

Image RenderTarget::ReadPixels() const {
    return ReadFramebuffer(fbo_, X(), Y(), Width(), Height());
}

Image RenderTarget::ReadFramebuffer(GLuint framebuffer, int x, int y, int width, int height) {
    Image image(width, height);
    if (image.Empty()) return image;
    GLint previous = 0;
    // Only the read binding is changed and restored, so a caller in the middle of drawing keeps
    // its draw framebuffer.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Rows are written without padding between them. The setting stays in force after this call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.Pixels().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    WASP_GL_CHECK("RenderTarget::ReadFramebuffer");
    // GL hands rows over bottom first.
    image.FlipVertically();
    return image;
}

}  // namespace engine
