#pragma once

#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Texture;

// What a renderer draws with: a shader name, a blend mode and named properties. Plain data,
// no GL: copying a material gives an independent instance (textures are shared, as they are
// assets). Reads of missing properties give defaults: colours white (1,1,1,1), vectors and
// floats 0, textures none.
class Material {
  public:
    enum class BlendMode { kOpaque, kAlpha, kAdditive };

    static constexpr const char* kColor = "_Color";
    static constexpr const char* kTintColor = "_TintColor";
    static constexpr const char* kMainTexture = "_MainTex";

    Material() = default;
    // The blend mode starts as the shader's usual one (alpha for the transparent, tint and UI
    // shaders, opaque otherwise).
    explicit Material(std::string shaderName);

    static BlendMode DefaultBlendMode(const std::string& shaderName);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& ShaderName() const { return shaderName_; }
    void SetShaderName(std::string shaderName) { shaderName_ = std::move(shaderName); }
    BlendMode GetBlendMode() const { return blendMode_; }
    void SetBlendMode(BlendMode mode) { blendMode_ = mode; }

    // The main colour, "_Color".
    glm::vec4 GetColor() const { return GetColor(kColor); }
    void SetColor(const glm::vec4& rgba) { SetColor(kColor, rgba); }

    glm::vec4 GetColor(const std::string& name) const;
    void SetColor(const std::string& name, const glm::vec4& rgba);
    glm::vec4 GetVector(const std::string& name) const;
    void SetVector(const std::string& name, const glm::vec4& value);
    float GetFloat(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    std::shared_ptr<const Texture> GetTexture(const std::string& name) const;
    // A null texture removes the property.
    void SetTexture(const std::string& name, std::shared_ptr<const Texture> texture);

    // Whether the material holds a property of that name, of any kind.
    bool HasProperty(const std::string& name) const;
    bool HasColor(const std::string& name) const { return colors_.count(name) != 0; }
    bool HasVector(const std::string& name) const { return vectors_.count(name) != 0; }
    bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
    bool HasTexture(const std::string& name) const { return textures_.count(name) != 0; }

    const std::map<std::string, glm::vec4>& Colors() const { return colors_; }
    const std::map<std::string, glm::vec4>& Vectors() const { return vectors_; }
    const std::map<std::string, float>& Floats() const { return floats_; }
    const std::map<std::string, std::shared_ptr<const Texture>>& Textures() const {
        return textures_;
    }

  private:
    std::string name_;
    std::string shaderName_;
    BlendMode blendMode_ = BlendMode::kOpaque;
    std::map<std::string, glm::vec4> colors_;
    std::map<std::string, glm::vec4> vectors_;
    std::map<std::string, float> floats_;
    std::map<std::string, std::shared_ptr<const Texture>> textures_;
};

}  // namespace engine
