/*
 * Creates and owns an OpenGL ES 3 context, either headless through EGL or in an SDL window, and
 * hides the difference behind one set of methods. A headless context draws into its own offscreen
 * render target, which stands in for the window's framebuffer 0; kind_ decides the branch in each
 * method. Both factories make the context current before the first GL call and build into a
 * unique_ptr, so a failure half way is cleaned up by the destructor. The destructor therefore has
 * to cope with handles that were not created yet.
 */
#include "engine/render/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/render/GlErrors.h"

namespace engine {

namespace {

// Codes without a case are printed in hex, so EGL_CONTEXT_LOST comes out as "EGL error 0x300e".
// The local buffer is copied into the returned string.
std::string EglErrorText(EGLint code) {
    switch (code) {
        case EGL_SUCCESS:
            return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED:
            return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS:
            return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC:
            return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE:
            return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG:
            return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT:
            return "EGL_BAD_CONTEXT";
        case EGL_BAD_DISPLAY:
            return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH:
            return "EGL_BAD_MATCH";
        case EGL_BAD_PARAMETER:
            return "EGL_BAD_PARAMETER";
        case EGL_BAD_SURFACE:
            return "EGL_BAD_SURFACE";
        default: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "EGL error 0x%04x", static_cast<unsigned>(code));
            return buf;
        }
    }
}

// Matches whole names in a space-separated list. A plain substring search would find
// "EGL_EXT_platform_device" inside a longer name that merely starts with it; here the character
// after the match must be a space or the end. A null list, as EGL returns when the query is not
// supported, counts as having no extensions.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t len = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += len) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[len] == '\0' || p[len] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

// Displays stay initialised for the life of the process: eglTerminate would end a display for
// every context on it, and unloading the driver only to load it again for the next context
// gains nothing.
std::string GlString(GLenum name) {
    // glGetString returns null on an error, and a std::string must not be built from null.
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "?";
}

}  // namespace

// The handles start at EGL's "none" values, which is how the destructor tells how far creation
// got. The surface stays EGL_NO_SURFACE for a surfaceless context, and MakeCurrent passes it on as
// such.
struct GlContext::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    std::string platform;
};

namespace {

struct DisplayChoice {
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string platform;
};

// Tries the display sources in order of how little they need from the machine.
DisplayChoice OpenDisplay(std::string& failures) {
    // Asking without a display yields the client extensions, which are known before any display is
    // opened.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // eglGetProcAddress may return a pointer even for a function the driver does not support, so
    // the pointer is used only together with the extension checks below.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));

    // Initialises one candidate and, if that fails, appends the reason to `failures`, so the final
    // error can list what was tried. eglGetError is read straight after the failed call, as a
    // later EGL call would reset it.
    auto tryInit = [&](EGLDisplay d, const char* what) -> bool {
        if (d == EGL_NO_DISPLAY) {
            failures += std::string(" ") + what + ": no display;";
            return false;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(d, &major, &minor)) {
            failures +=
                std::string(" ") + what + ": eglInitialize " + EglErrorText(eglGetError()) + ";";
            return false;
        }
        return true;
    };

    if (getPlatformDisplay && HasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (tryInit(d, "surfaceless platform")) return {d, "EGL surfaceless"};
    } else {
        failures += " surfaceless platform: not offered;";
    }

    if (getPlatformDisplay && HasExtension(clientExt, "EGL_EXT_platform_device")) {
        auto queryDevices =
            reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        // At most 8 devices are looked at, and the first whose display initialises is taken; a
        // machine may list devices that cannot be opened.
        if (queryDevices && queryDevices(8, devices, &count)) {
            for (EGLint i = 0; i < count; ++i) {
                EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
                if (tryInit(d, "device platform")) return {d, "EGL device"};
            }
        }
    }

    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (tryInit(d, "default display")) return {d, "EGL default display"};

    // Mesa picks the default display's platform from this variable; without a display
    // server the surfaceless one is the one that can work.
    if (!std::getenv("EGL_PLATFORM")) {
        // The variable stays set for the whole process, so a later call that gets this far finds
        // it and skips this retry. A value chosen by the user is left alone.
        setenv("EGL_PLATFORM", "surfaceless", 0);
        d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (tryInit(d, "default display (surfaceless)")) return {d, "EGL default display"};
    }
    // The default choice holds EGL_NO_DISPLAY, which CreateHeadless takes as the sign that no
    // source worked.
    return {};
}

}  // namespace

Result<std::unique_ptr<GlContext>> GlContext::CreateHeadless(int width, int height) {
    using R = Result<std::unique_ptr<GlContext>>;
    if (width <= 0 || height <= 0) {
        return R::Failure("headless GL context: size " + std::to_string(width) + "x" +
                          std::to_string(height) + " is not positive");
    }
    std::string failures;
    DisplayChoice choice = OpenDisplay(failures);
    if (choice.display == EGL_NO_DISPLAY) {
        return R::Failure("headless GL context: no EGL display could be initialised:" + failures);
    }
    std::unique_ptr<GlContext> ctx(new GlContext());
    ctx->kind_ = Kind::kHeadless;
    ctx->egl_ = std::make_unique<Egl>();
    Egl& egl = *ctx->egl_;
    egl.display = choice.display;
    egl.platform = choice.platform;

    // The bound API decides what kind of context eglCreateContext makes, so this has to come
    // first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        return R::Failure("headless GL context: eglBindAPI(GLES) failed: " +
                          EglErrorText(eglGetError()));
    }
    const char* displayExt = eglQueryString(egl.display, EGL_EXTENSIONS);
    // With this extension a context can be current with no surface at all; without it a small
    // pbuffer is needed further down.
    const bool surfaceless = HasExtension(displayExt, "EGL_KHR_surfaceless_context");

    const EGLint withPbuffer[] = {EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES3_BIT,
                                  EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_NONE};
    // The surface type is spelled out as 0 because leaving it out means EGL_WINDOW_BIT, which
    // would rule out configs that have no window support.
    const EGLint anySurface[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be tested as well.
    bool pbufferConfig = eglChooseConfig(egl.display, withPbuffer, &config, 1, &count) && count > 0;
    if (!pbufferConfig) {
        count = 0;
        if (!eglChooseConfig(egl.display, anySurface, &config, 1, &count) || count == 0) {
            return R::Failure("headless GL context (" + egl.platform +
                              "): no EGL config supports OpenGL ES 3");
        }
    }

    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                     EGL_NONE};
    egl.context = eglCreateContext(egl.display, config, EGL_NO_CONTEXT, contextAttribs);
    if (egl.context == EGL_NO_CONTEXT) {
        return R::Failure(
            "headless GL context (" + egl.platform +
            "): cannot create an OpenGL ES 3.0 context: " + EglErrorText(eglGetError()));
    }
    if (!surfaceless) {
        // The fallback config was chosen without regard to surfaces, so it cannot be relied on for
        // a pbuffer.
        if (!pbufferConfig) {
            return R::Failure("headless GL context (" + egl.platform +
                              "): neither surfaceless contexts nor pbuffers are offered");
        }
        // The size hardly matters: the pbuffer is there only to make the context current, while
        // drawing goes to the offscreen target.
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        egl.surface = eglCreatePbufferSurface(egl.display, config, pbufferAttribs);
        if (egl.surface == EGL_NO_SURFACE) {
            return R::Failure("headless GL context (" + egl.platform +
                              "): cannot create a pbuffer: " + EglErrorText(eglGetError()));
        }
    }
    // Must come before the render target is created, as that and the GL calls below act on the
    // current context.
    if (!ctx->MakeCurrent()) {
        return R::Failure("headless GL context (" + egl.platform +
                          "): eglMakeCurrent failed: " + EglErrorText(eglGetError()));
    }
    auto target = RenderTarget::Create(width, height, true);
    if (!target) return R::Failure("headless GL context: " + target.Error());
    ctx->offscreen_ = target.TakeValue();
    // Has to follow the assignment of offscreen_, from which the framebuffer and the viewport size
    // are taken.
    ctx->BindDefaultFramebuffer();
    ctx->description_ = egl.platform + (surfaceless ? "" : " + pbuffer") + ", " +
                        GlString(GL_RENDERER) + ", " + GlString(GL_VERSION);
    WASP_GL_CHECK("GlContext::CreateHeadless");
    return R::Success(std::move(ctx));
}

Result<std::unique_ptr<GlContext>> GlContext::CreateWindow(const WindowOptions& options) {
    using R = Result<std::unique_ptr<GlContext>>;
    if (options.width <= 0 || options.height <= 0) {
        return R::Failure("window: size " + std::to_string(options.width) + "x" +
                          std::to_string(options.height) + " is not positive");
    }
    // SDL video and its GL library stay up for the rest of the process once started, like the
    // headless displays: unloading the driver between windows only costs a reload.
    static bool videoStarted = false;
    if (!videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return R::Failure(std::string("window: cannot start SDL video: ") + SDL_GetError());
        }
        // Set only after success, so a failed start is tried again by the next call.
        videoStarted = true;
    }
    std::unique_ptr<GlContext> ctx(new GlContext());
    ctx->kind_ = Kind::kWindow;
    // SDL keeps these attributes globally and reads them when the window and context are created.
    // The reset clears leftovers from earlier users, and the settings must be in place before
    // SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The attributes above choose the GL library (EGL for ES), so this comes after them.
    static bool libraryHeld = false;
    // SDL counts the users of the library, so this extra reference keeps it loaded when the last
    // window closes. A failure is not reported here, and the next window tries again.
    if (!libraryHeld && SDL_GL_LoadLibrary(nullptr) == 0) libraryHeld = true;

    // With high DPI allowed, the drawable can have more pixels than the window has screen units:
    // 800x600 at a scale of 2 gives 1600x1200. Width and Height therefore ask for the drawable
    // size.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    ctx->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!ctx->window_) {
        return R::Failure(std::string("window: cannot create an SDL window: ") + SDL_GetError());
    }
    ctx->sdlContext_ = SDL_GL_CreateContext(ctx->window_);
    if (!ctx->sdlContext_) {
        return R::Failure(std::string("window: cannot create an OpenGL ES 3.0 context: ") +
                          SDL_GetError());
    }
    if (!ctx->MakeCurrent()) {
        return R::Failure(std::string("window: cannot make the context current: ") +
                          SDL_GetError());
    }
    // The interval applies to the current context, so this follows MakeCurrent. The result is not
    // checked: a driver that refuses the setting does not stop the window from opening.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    ctx->BindDefaultFramebuffer();
    ctx->description_ = std::string("SDL window (") + SDL_GetCurrentVideoDriver() + "), " +
                        GlString(GL_RENDERER) + ", " + GlString(GL_VERSION);
    WASP_GL_CHECK("GlContext::CreateWindow");
    return R::Success(std::move(ctx));
}

// Releases things in reverse order of their creation. In the headless case the render target goes
// first, while its context is current, then the context is released, and the surface and context
// are destroyed last.
GlContext::~GlContext() {
    if (kind_ == Kind::kHeadless) {
        if (egl_ && egl_->context != EGL_NO_CONTEXT) {
            // GL objects go while this context is current; whatever context was current
            // before stays current afterwards.
            const EGLContext previous = eglGetCurrentContext();
            const EGLDisplay previousDisplay = eglGetCurrentDisplay();
            const EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
            const EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
            MakeCurrent();
            offscreen_ = RenderTarget{};
            // If this context was the current one, or none was, the thread is left without a
            // context, so that the one about to be destroyed is no longer in use.
            if (previous != EGL_NO_CONTEXT && previous != egl_->context) {
                eglMakeCurrent(previousDisplay, previousDraw, previousRead, previous);
            } else {
                eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            }
            if (egl_->surface != EGL_NO_SURFACE) eglDestroySurface(egl_->display, egl_->surface);
            eglDestroyContext(egl_->display, egl_->context);
        }
        return;
    }
    if (sdlContext_) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
    }
    if (window_) SDL_DestroyWindow(window_);
}

// EGL reports success as EGL_TRUE and SDL as 0; both become true here.
bool GlContext::MakeCurrent() {
    if (kind_ == Kind::kHeadless) {
        if (!egl_) return false;
        return eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context) ==
               EGL_TRUE;
    }
    return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(sdlContext_)) == 0;
}

void GlContext::Present() {
    if (kind_ == Kind::kHeadless) {
        // There is nothing to swap, so the call blocks until the GPU has carried out the commands
        // issued so far.
        glFinish();
        return;
    }
    SDL_GL_SwapWindow(window_);
}

int GlContext::Width() const {
    if (kind_ == Kind::kHeadless) return offscreen_.Width();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int GlContext::Height() const {
    if (kind_ == Kind::kHeadless) return offscreen_.Height();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

// For a window the size is in screen units and only SDL is asked to change it; the viewport is not
// touched here. The headless case replaces the render target, so its old contents are gone and a
// framebuffer name fetched earlier from DefaultFramebuffer must be fetched again.
Status GlContext::Resize(int width, int height) {
    if (width <= 0 || height <= 0) {
        return Status::Failure("resize to " + std::to_string(width) + "x" + std::to_string(height) +
                               " is not possible");
    }
    if (kind_ == Kind::kWindow) {
        SDL_SetWindowSize(window_, width, height);
        return Status::Success();
    }
    if (width == offscreen_.Width() && height == offscreen_.Height()) {
        return Status::Success();
    }
    auto target = RenderTarget::Create(width, height, true);
    // The old target is still in place at this point, so a failed resize leaves the context usable
    // at its previous size.
    if (!target) return Status::Failure("resize: " + target.Error());
    offscreen_ = target.TakeValue();
    BindDefaultFramebuffer();
    return Status::Success();
}

// Code that wants to draw to the screen must bind this value, not a literal 0, which is the screen
// only for a window.
GLuint GlContext::DefaultFramebuffer() const {
    return kind_ == Kind::kHeadless ? offscreen_.Framebuffer() : 0;
}

// Sets the viewport along with the binding, because GL does not adjust it when another framebuffer
// is bound. The context must be current.
void GlContext::BindDefaultFramebuffer() const {
    glBindFramebuffer(GL_FRAMEBUFFER, DefaultFramebuffer());
    glViewport(0, 0, Width(), Height());
}

// For a window this reads framebuffer 0, whose back buffer is undefined after a swap, so the call
// belongs before Present.
Image GlContext::ReadPixels() const {
    return RenderTarget::ReadFramebuffer(DefaultFramebuffer(), 0, 0, Width(), Height());
}

}  // namespace engine
