/*
 * Compiles and links a vertex and a fragment source into a GL program and sets its uniforms by
 * name. Build fills a table of uniform locations after linking, and UniformLocation adds to it
 * whatever names are asked for later. The setters write to whichever program is in use, so Use has
 * to come before them. The object owns the GL program, which moves with it and is deleted by
 * Release, so the context must be current there too.
 */
#include "engine/render/ShaderProgram.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "engine/render/GlErrors.h"

namespace engine {
namespace {

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing null, so 1 means an empty log just as 0 does.
    if (length <= 1) return "(no log)";
    std::vector<char> log(static_cast<std::size_t>(length));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return std::string(log.data());
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return "(no log)";
    std::vector<char> log(static_cast<std::size_t>(length));
    glGetProgramInfoLog(program, length, nullptr, log.data());
    return std::string(log.data());
}

// The compiled stage, or why it did not compile.
Result<GLuint> Compile(GLenum stage, const std::string& source, const std::string& name) {
    const char* stageName = stage == GL_VERTEX_SHADER ? "vertex" : "fragment";
    // Stops before any GL object exists, so there is nothing to free.
    if (source.empty())
        return Status::Failure("shader '" + name + "': " + stageName + " source is empty");
    GLuint shader = glCreateShader(stage);
    if (shader == 0)
        return Status::Failure("shader '" + name + "': glCreateShader(" + stageName + ") failed");
    const char* text = source.c_str();
    // With the length given, GL does not look for a closing null.
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log belongs to the shader object and has to be read before that is deleted.
        const std::string log = ShaderLog(shader);
        glDeleteShader(shader);
        return Status::Failure("shader '" + name + "': " + stageName +
                               " stage failed to compile:\n" + log);
    }
    // The caller now owns the shader and must delete it.
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() { Release(); }

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : program_(other.program_),
      name_(std::move(other.name_)),
      uniforms_(std::move(other.uniforms_)),
      locations_(std::move(other.locations_)) {
    // Leaves the source without a program, so its destructor deletes nothing and its
    // UniformLocation answers -1.
    other.program_ = 0;
}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        // Deletes the program held so far; its id is about to be overwritten.
        Release();
        program_ = other.program_;
        name_ = std::move(other.name_);
        uniforms_ = std::move(other.uniforms_);
        locations_ = std::move(other.locations_);
        other.program_ = 0;
    }
    return *this;
}

void ShaderProgram::Release() {
    if (program_ != 0) glDeleteProgram(program_);
    program_ = 0;
    uniforms_.clear();
    // Locations hold for one linked program only, so they go with it.
    locations_.clear();
}

Result<ShaderProgram> ShaderProgram::Build(const std::string& name, const std::string& vertexSource,
                                           const std::string& fragmentSource) {
    using R = Result<ShaderProgram>;
    Result<GLuint> vertex = Compile(GL_VERTEX_SHADER, vertexSource, name);
    if (!vertex) return vertex.AsStatus();
    Result<GLuint> fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, name);
    if (!fragment) {
        // The vertex stage did compile and would leak if only the fragment's failure were passed
        // on.
        glDeleteShader(*vertex);
        return fragment.AsStatus();
    }
    const GLuint vs = *vertex, fs = *fragment;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The program keeps the compiled stages alive for as long as it needs them.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        // As with the stages, the log is read before its program is deleted.
        const std::string log = ProgramLog(program);
        glDeleteProgram(program);
        return R::Failure("shader '" + name + "': program failed to link:\n" + log);
    }
    WASP_GL_CHECK("ShaderProgram::Build");
    ShaderProgram result;
    result.program_ = program;
    result.name_ = name;
    GLint count = 0, maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    // The longest name, closing null included. A program without uniforms reports 0, and the
    // minimum of 1 keeps the buffer from being empty.
    std::vector<char> buffer(static_cast<std::size_t>(std::max(maxLength, 1)));
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        UniformInfo info;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(buffer.size()),
                           &length, &info.arraySize, &info.type, buffer.data());
        // `length` leaves out the closing null, so the name is cut exactly.
        info.name.assign(buffer.data(), static_cast<std::size_t>(length));
        // This is -1 for members of uniform blocks, which the setters then skip.
        info.location = glGetUniformLocation(program, info.name.c_str());
        // GL lists an array under its first element, such as "weights[0]". A request for "weights"
        // therefore misses this table and is resolved in UniformLocation.
        result.locations_.emplace(info.name, info.location);
        // Moves `info` away, so it has to follow the line above, which still needs the name.
        result.uniforms_.push_back(std::move(info));
    }
    return R::Success(std::move(result));
}

void ShaderProgram::Use() const { glUseProgram(program_); }

GLint ShaderProgram::UniformLocation(const std::string& name) const {
    // Without a program there is nothing to ask, and nothing is cached.
    if (program_ == 0) return -1;
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const GLint location = glGetUniformLocation(program_, name.c_str());
    // Misses are stored as well: an unknown name costs one GL query and then answers -1 from the
    // table.
    locations_.emplace(name, location);
    return location;
}

void ShaderProgram::SetInt(const std::string& name, int value) const {
    const GLint l = UniformLocation(name);
    // A name the linked program does not use has location -1 and is skipped silently, so callers
    // may set uniforms that a shader leaves out. The other setters do the same.
    if (l >= 0) glUniform1i(l, value);
}

void ShaderProgram::SetFloat(const std::string& name, float value) const {
    const GLint l = UniformLocation(name);
    if (l >= 0) glUniform1f(l, value);
}

void ShaderProgram::SetVec2(const std::string& name, const glm::vec2& value) const {
    const GLint l = UniformLocation(name);
    if (l >= 0) glUniform2fv(l, 1, glm::value_ptr(value));
}

void ShaderProgram::SetVec3(const std::string& name, const glm::vec3& value) const {
    const GLint l = UniformLocation(name);
    if (l >= 0) glUniform3fv(l, 1, glm::value_ptr(value));
}

void ShaderProgram::SetVec4(const std::string& name, const glm::vec4& value) const {
    const GLint l = UniformLocation(name);
    if (l >= 0) glUniform4fv(l, 1, glm::value_ptr(value));
}

void ShaderProgram::SetMat3(const std::string& name, const glm::mat3& value) const {
    const GLint l = UniformLocation(name);
    // GL_FALSE means no transposing: glm stores matrices column by column, as GL reads them.
    if (l >= 0) glUniformMatrix3fv(l, 1, GL_FALSE, glm::value_ptr(value));
}

void ShaderProgram::SetMat4(const std::string& name, const glm::mat4& value) const {
    const GLint l = UniformLocation(name);
    if (l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace engine
