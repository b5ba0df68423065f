/*
 * Walks the program's uniforms rather than the material's properties, so the shader decides what
 * is set and properties it does not declare are ignored. Each value comes from the material or
 * from a fallback chosen by the uniform's GL type. The program must already be in use when Apply
 * runs, since the glUniform calls act on the current program. Blend state is separate and needs
 * its own call.
 */
#include "engine/render/MaterialBinder.h"

#include <glm/gtc/type_ptr.hpp>

namespace engine {
namespace {

glm::vec4 DefaultVector(const std::string& name) {
    if (name == "_Center") return {0.5f, 0.5f, 0.0f, 0.0f};
    return glm::vec4(0.0f);
}

// A colour wins over a vector of the same name. Apply asks for a colour fallback for vec3 and
// vec4, so DefaultVector, and with it "_Center", serves vec2 uniforms only.
glm::vec4 VectorValue(const Material& m, const std::string& name, bool wantsColour) {
    if (m.HasColor(name)) return m.GetColor(name);
    if (m.HasVector(name)) return m.GetVector(name);
    return wantsColour ? glm::vec4(1.0f) : DefaultVector(name);
}

}  // namespace

Result<MaterialBinder> MaterialBinder::Create() {
    auto white = Texture::SolidColour({255, 255, 255, 255});
    if (!white) return Result<MaterialBinder>::Failure(white.Error());
    MaterialBinder binder;
    binder.white_ = white.TakeValue();
    return Result<MaterialBinder>::Success(std::move(binder));
}

void MaterialBinder::Apply(const Material& material, const ShaderProgram& program,
                           const Texture* mainTexture) const {
    int unit = 0;
    for (const auto& u : program.Uniforms()) {
        // Names without the leading '_' are left for other code to set, and a negative location
        // means there is nothing to write to.
        if (u.name.empty() || u.name[0] != '_' || u.location < 0) continue;
        switch (u.type) {
            case GL_FLOAT:
                glUniform1f(u.location, material.GetFloat(u.name));
                break;
            case GL_FLOAT_VEC2: {
                const glm::vec4 v = VectorValue(material, u.name, false);
                glUniform2f(u.location, v.x, v.y);
                break;
            }
            case GL_FLOAT_VEC3: {
                const glm::vec4 v = VectorValue(material, u.name, true);
                glUniform3f(u.location, v.x, v.y, v.z);
                break;
            }
            case GL_FLOAT_VEC4: {
                const glm::vec4 v = VectorValue(material, u.name, true);
                glUniform4fv(u.location, 1, glm::value_ptr(v));
                break;
            }
            case GL_INT:
                // Materials have no integer kind, so the float is cut towards zero: 2.9 becomes 2.
                glUniform1i(u.location, static_cast<int>(material.GetFloat(u.name)));
                break;
            case GL_SAMPLER_2D: {
                const Texture* t = nullptr;
                if (mainTexture && u.name == Material::kMainTexture) t = mainTexture;
                if (!t) t = material.GetTexture(u.name).get();
                // Last in the order: the pass's source image, the material's own texture, then
                // white. An unusable texture also ends up here, so the sampler does not keep an
                // earlier draw's image.
                if (!t || !t->Valid()) t = &white_;
                t->Bind(unit);
                glUniform1i(u.location, unit);
                ++unit;
                break;
            }
            default:
                break;
        }
    }
    // Leaves unit 0 active for later code that binds a texture without choosing a unit.
    glActiveTexture(GL_TEXTURE0);
}

void MaterialBinder::ApplyBlendMode(Material::BlendMode mode) {
    switch (mode) {
        case Material::BlendMode::kOpaque:
            glDisable(GL_BLEND);
            // Depth writes must come back on after a blended draw; while the mask is off, even
            // clearing the depth buffer has no effect.
            glDepthMask(GL_TRUE);
            break;
        case Material::BlendMode::kAlpha:
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            // Alpha has its own source factor so coverage builds up: 0.5 drawn over 0.5 gives 0.5
            // + 0.5 * 0.5 = 0.75, where weighting it by itself would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            break;
        case Material::BlendMode::kAdditive:
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            // The destination keeps its full weight, so overlapping additive draws give the same
            // sum in whichever order they come, until a channel clamps.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
    }
}

}  // namespace engine
