#pragma once

#include <GLES3/gl3.h>

#include <functional>
#include <string>

// GL error checks that name the call site, logged through a sink the owner installs.
namespace engine::gl {

using LogSink = std::function<void(const std::string&)>;

// Replaces the sink for render-layer log lines; an empty sink restores the default (stderr).
void SetLogSink(LogSink sink);

// Sends one line to the current sink.
void Log(const std::string& line);

// Symbolic name of a glGetError code ("GL_INVALID_ENUM"); "GL error 0x..." for unknown codes.
std::string ErrorName(GLenum code);

// Drains the GL error queue. Each pending error is logged with `where`; returns true when
// there was none.
bool CheckErrors(const char* where);

}  // namespace engine::gl

#define WASP_GL_STRINGIFY_INNER(x) #x
#define WASP_GL_STRINGIFY(x) WASP_GL_STRINGIFY_INNER(x)

// Checks GL errors naming both the given step and the source line.
#define WASP_GL_CHECK(what) \
    ::engine::gl::CheckErrors(what " (" __FILE__ ":" WASP_GL_STRINGIFY(__LINE__) ")")
