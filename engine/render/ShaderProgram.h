#pragma once

#include <GLES3/gl3.h>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// A linked GLSL ES 3.00 program. Uniform setters act on the program currently in use (call
// Use() first); a name the program does not have is ignored, as GL does for location -1.
class ShaderProgram {
  public:
    struct UniformInfo {
        std::string name;  // array uniforms appear as "name[0]"
        GLenum type = 0;   // GL_FLOAT, GL_FLOAT_VEC4, GL_SAMPLER_2D, ...
        GLint arraySize = 1;
        GLint location = -1;
    };

    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; on failure the message names the shader, the stage and GL's log.
    static Result<ShaderProgram> Build(const std::string& name, const std::string& vertexSource,
                                       const std::string& fragmentSource);

    void Use() const;
    GLuint Id() const { return program_; }
    const std::string& Name() const { return name_; }
    bool Valid() const { return program_ != 0; }

    // Cached; -1 when the program has no active uniform of that name.
    GLint UniformLocation(const std::string& name) const;
    bool HasUniform(const std::string& name) const { return UniformLocation(name) >= 0; }

    // The program's active uniforms, in GL's order.
    const std::vector<UniformInfo>& Uniforms() const { return uniforms_; }

    void SetInt(const std::string& name, int value) const;
    void SetFloat(const std::string& name, float value) const;
    void SetVec2(const std::string& name, const glm::vec2& value) const;
    void SetVec3(const std::string& name, const glm::vec3& value) const;
    void SetVec4(const std::string& name, const glm::vec4& value) const;
    void SetMat3(const std::string& name, const glm::mat3& value) const;
    void SetMat4(const std::string& name, const glm::mat4& value) const;

  private:
    void Release();

    GLuint program_ = 0;
    std::string name_;
    std::vector<UniformInfo> uniforms_;
    mutable std::unordered_map<std::string, GLint> locations_;
};

}  // namespace engine
