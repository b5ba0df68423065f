#pragma once

#include <GLES3/gl3.h>

#include "engine/core/Result.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace engine {

// An offscreen framebuffer: an RGBA8 colour texture plus an optional depth/stencil buffer.
class RenderTarget {
  public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(RenderTarget&& other) noexcept;
    RenderTarget& operator=(RenderTarget&& other) noexcept;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    static Result<RenderTarget> Create(int width, int height, bool withDepth = true);
    // A rectangle (origin bottom-left) of a framebuffer owned elsewhere, such as the screen,
    // so an image step can write its result straight there. It has no colour texture.
    static RenderTarget View(GLuint framebuffer, int x, int y, int width, int height);

    // Binds the framebuffer and sets the viewport to all of it (a view: to its rectangle).
    void Bind() const;
    GLuint Framebuffer() const { return fbo_; }
    const Texture& ColourTexture() const { return colour_; }
    int Width() const { return view_ ? viewWidth_ : colour_.Width(); }
    int Height() const { return view_ ? viewHeight_ : colour_.Height(); }
    // Where the picture sits in the framebuffer: 0, 0 except for views.
    int X() const { return viewX_; }
    int Y() const { return viewY_; }
    bool IsView() const { return view_; }
    bool Valid() const { return view_ || fbo_ != 0; }

    // The whole colour buffer, top row first.
    Image ReadPixels() const;
    // A rectangle of the given framebuffer (origin bottom-left, as GL counts), top row first.
    static Image ReadFramebuffer(GLuint framebuffer, int x, int y, int width, int height);

  private:
    void Release();

    GLuint fbo_ = 0;
    GLuint depth_ = 0;
    Texture colour_;
    bool view_ = false;
    int viewX_ = 0, viewY_ = 0, viewWidth_ = 0, viewHeight_ = 0;
};

}  // namespace engine
