#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"

struct SDL_Window;

namespace engine {

// An OpenGL ES 3.0 context: headless through EGL (rendering into an offscreen framebuffer of
// the requested size), or an SDL2 window. The context is current on the creating thread.
class GlContext {
  public:
    enum class Kind { kHeadless, kWindow };

    struct WindowOptions {
        std::string title = "Wasp Party";
        int width = 1280;
        int height = 720;
        bool resizable = true;
        bool vsync = true;
    };

    static Result<std::unique_ptr<GlContext>> CreateHeadless(int width, int height);
    static Result<std::unique_ptr<GlContext>> CreateWindow(const WindowOptions& options);

    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    Kind GetKind() const { return kind_; }
    bool IsHeadless() const { return kind_ == Kind::kHeadless; }
    bool MakeCurrent();

    // Window: swaps buffers. Headless: waits until the frame is complete.
    void Present();

    // Size of the default framebuffer in pixels.
    int Width() const;
    int Height() const;
    // Headless: replaces the offscreen framebuffer. Window: asks for a new window size.
    Status Resize(int width, int height);

    // The framebuffer that stands for the screen: the offscreen one headless, 0 in a window.
    GLuint DefaultFramebuffer() const;
    // Binds the default framebuffer with a viewport covering it.
    void BindDefaultFramebuffer() const;
    // The default framebuffer's pixels, top row first.
    Image ReadPixels() const;

    // How the context was obtained and what renders it, e.g. for a start-up log line.
    const std::string& Description() const { return description_; }
    SDL_Window* Window() const { return window_; }

  private:
    struct Egl;
    GlContext() = default;

    Kind kind_ = Kind::kHeadless;
    std::unique_ptr<Egl> egl_;
    RenderTarget offscreen_;
    SDL_Window* window_ = nullptr;
    void* sdlContext_ = nullptr;
    std::string description_;
};

}  // namespace engine
