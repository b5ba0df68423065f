// An OpenGL ES 3 context of its own on the surfaceless EGL display, for the bare baselines.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>

namespace bench {

// Leaves its context current on the constructing thread with no surface, so drawing has to go to
// framebuffer objects. Failure puts a message in `error` instead of throwing: check that it is
// empty before any GL call.
class BareEglContext {
  public:
    BareEglContext() {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // Without the extension `display` stays EGL_NO_DISPLAY, which the next test reports.
        if (getPlatformDisplay)
            display =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            error = "no surfaceless EGL display";
            return;
        }
        eglBindAPI(EGL_OPENGL_ES_API);
        // Surface type 0 asks for no kind of surface; left out, it would default to
        // EGL_WINDOW_BIT.
        const EGLint attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                  EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        eglChooseConfig(display, attribs, &config, 1, &count);
        const EGLint version[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        // With no match a null config is passed, which works only where EGL allows contexts
        // without one.
        context = eglCreateContext(display, count > 0 ? config : nullptr, EGL_NO_CONTEXT, version);
        if (context == EGL_NO_CONTEXT ||
            !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            error = "no OpenGL ES 3.0 context";
            return;
        }
    }
    ~BareEglContext() {
        if (display != EGL_NO_DISPLAY) {
            // A context that is still current would only be marked for deletion, so it is released
            // first.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        }
    }
    BareEglContext(const BareEglContext&) = delete;
    BareEglContext& operator=(const BareEglContext&) = delete;

    // Needed again once another context has been made current on this thread.
    bool MakeCurrent() const {
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
    }

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    std::string error;
};

}  // namespace bench
