/*
 * Sends render-layer log lines to one process-wide sink and turns pending GL errors into such
 * lines. CheckErrors takes codes off the GL queue, names them with ErrorName and passes them to
 * Log, which uses the installed sink, or stderr when there is none. A mutex guards the sink, so it
 * can be replaced while other threads log.
 */
#include "engine/render/GlErrors.h"

#include <cstdio>
#include <mutex>

namespace engine::gl {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& Sink() {
    static LogSink sink;
    return sink;
}

}  // namespace

void SetLogSink(LogSink sink) {
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

void Log(const std::string& line) {
    // Copied under the lock and called after its release, so a sink may itself call Log or
    // SetLogSink without deadlocking on the non-recursive mutex.
    LogSink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = Sink();
    }
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "[render] %s\n", line.c_str());
    }
}

std::string ErrorName(GLenum code) {
    switch (code) {
        case GL_NO_ERROR:
            return "GL_NO_ERROR";
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "GL error 0x%04x", static_cast<unsigned>(code));
            return buf;
        }
    }
}

bool CheckErrors(const char* where) {
    bool clean = true;
    // A lost context can report the same error forever; a bound keeps this from spinning.
    for (int i = 0; i < 16; ++i) {
        const GLenum code = glGetError();
        if (code == GL_NO_ERROR) break;
        clean = false;
        Log(ErrorName(code) + " at " + (where ? where : "(unnamed call site)"));
    }
    return clean;
}

}  // namespace engine::gl
