#pragma once

#include <GLES3/gl3.h>

#include "engine/render/Image.h"
#include "engine/render/RenderResult.h"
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

    static RenderResult<RenderTarget> Create(int width, int height, bool withDepth = true);

    // Binds the framebuffer and sets the viewport to all of it.
    void Bind() const;
    GLuint Framebuffer() const { return fbo_; }
    const Texture& ColourTexture() const { return colour_; }
    int Width() const { return colour_.Width(); }
    int Height() const { return colour_.Height(); }
    bool Valid() const { return fbo_ != 0; }

    // The whole colour buffer, top row first.
    Image ReadPixels() const;
    // A rectangle of the given framebuffer (origin bottom-left, as GL counts), top row first.
    static Image ReadFramebuffer(GLuint framebuffer, int x, int y, int width, int height);

  private:
    void Release();

    GLuint fbo_ = 0;
    GLuint depth_ = 0;
    Texture colour_;
};

}  // namespace engine
