/*
 * Keeps a material's properties in four separate maps, one per kind, so one name can hold a
 * colour, a vector, a float and a texture at once. Getters search without inserting, so reading a
 * missing name does not make the Has methods report it afterwards.
 */
#include "engine/render/Material.h"

#include "engine/render/BuiltinShaders.h"

namespace engine {

// The member order matters: shaderName_ is declared before blendMode_, so it already holds the
// moved-in name when DefaultBlendMode reads it. SetShaderName does not repeat this step and leaves
// the blend mode as it was.
Material::Material(std::string shaderName)
    : shaderName_(std::move(shaderName)), blendMode_(DefaultBlendMode(shaderName_)) {}

Material::BlendMode Material::DefaultBlendMode(const std::string& shaderName) {
    if (shaderName == BuiltinShaders::kTransparent || shaderName == BuiltinShaders::kTint ||
        shaderName == BuiltinShaders::kUi) {
        return BlendMode::kAlpha;
    }
    return BlendMode::kOpaque;
}

glm::vec4 Material::GetColor(const std::string& name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? glm::vec4(1.0f) : it->second;
}

void Material::SetColor(const std::string& name, const glm::vec4& rgba) { colors_[name] = rgba; }

glm::vec4 Material::GetVector(const std::string& name) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? glm::vec4(0.0f) : it->second;
}

void Material::SetVector(const std::string& name, const glm::vec4& value) {
    vectors_[name] = value;
}

float Material::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(const std::string& name, float value) { floats_[name] = value; }

std::shared_ptr<const Texture> Material::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::SetTexture(const std::string& name, std::shared_ptr<const Texture> texture) {
    // Erasing on null means a stored texture pointer is never null, so HasTexture implies that
    // GetTexture returns one.
    if (texture) {
        textures_[name] = std::move(texture);
    } else {
        textures_.erase(name);
    }
}

bool Material::HasProperty(const std::string& name) const {
    return HasColor(name) || HasVector(name) || HasFloat(name) || HasTexture(name);
}

}  // namespace engine
