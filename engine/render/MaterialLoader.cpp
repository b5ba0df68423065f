/*
 * Turns a JSON file into a Material in one pass: shader and blend first, then the four property
 * sections, then a check that the shader can be used. Malformed values end the load with a
 * message, while a texture that does not load is merely left out. The material stores only the
 * shader's name; building the program here serves to report errors early and relies on the
 * RenderSystem of the store's runtime.
 */
#include "engine/render/MaterialLoader.h"

#include <nlohmann/json.hpp>

#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderNames.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// Writes `out` only when the whole array is good. The fourth number defaults to 1, so [0.2, 0.4,
// 0.6] reads as (0.2, 0.4, 0.6, 1). The "vectors" section uses this too, so a three-number vector
// gets w = 1, not 0.
bool ReadRgba(const nlohmann::json& j, glm::vec4& out) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
    glm::vec4 v(1.0f);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        v[static_cast<int>(i)] = j[i].get<float>();
    }
    out = v;
    return true;
}

}  // namespace

Result<std::shared_ptr<Material>> MaterialLoader::Load(AssetStore& store, const std::string& path) {
    Result<std::string> text = store.ReadText(path);
    if (!text) return text.AsStatus();
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return Status::Failure("malformed JSON (expected an object)");
    std::string shader = "unlit";
    if (j.contains("shader")) {
        if (!j["shader"].is_string()) return Status::Failure("\"shader\" must be a string");
        shader = j["shader"].get<std::string>();
    }
    // The constructor derives the blend mode from the canonical name, so this must come before
    // "blend" is read, which then overrides it.
    auto m = std::make_shared<Material>(ShaderNames::Canonical(shader));
    m->SetName(path);
    if (j.contains("blend")) {
        const auto& b = j["blend"];
        // A value that is not a string becomes an empty mode and falls through to the failure
        // below.
        std::string mode = b.is_string() ? b.get<std::string>() : "";
        if (mode == "opaque")
            m->SetBlendMode(Material::BlendMode::kOpaque);
        else if (mode == "alpha")
            m->SetBlendMode(Material::BlendMode::kAlpha);
        else if (mode == "additive")
            m->SetBlendMode(Material::BlendMode::kAdditive);
        else
            return Status::Failure("\"blend\" must be \"opaque\", \"alpha\" or \"additive\"");
    }
    // A section that is not an object fails the material once the others are read.
    std::string badSection;
    // Returns null both for an absent section, which is fine, and for one of the wrong type, which
    // is noted in badSection. If several are wrong, the last one read is reported. A bad entry
    // inside a good section returns at once and so takes precedence.
    auto section = [&](const char* key) -> const nlohmann::json* {
        if (!j.contains(key)) return nullptr;
        if (!j[key].is_object()) {
            badSection = std::string("\"") + key + "\" must be an object";
            return nullptr;
        }
        return &j[key];
    };
    if (const auto* colors = section("colors")) {
        for (const auto& [name, value] : colors->items()) {
            glm::vec4 c;
            if (!ReadRgba(value, c))
                return Status::Failure("colour \"" + name + "\" must be [r, g, b] or [r, g, b, a]");
            m->SetColor(name, c);
        }
    }
    if (const auto* vectors = section("vectors")) {
        for (const auto& [name, value] : vectors->items()) {
            glm::vec4 v(0.0f);
            if (!ReadRgba(value, v))
                return Status::Failure("vector \"" + name + "\" must have 3 or 4 numbers");
            m->SetVector(name, v);
        }
    }
    if (const auto* floats = section("floats")) {
        for (const auto& [name, value] : floats->items()) {
            if (!value.is_number())
                return Status::Failure("float \"" + name + "\" must be a number");
            m->SetFloat(name, value.get<float>());
        }
    }
    if (const auto* textures = section("textures")) {
        for (const auto& [name, value] : textures->items()) {
            if (!value.is_string())
                return Status::Failure("texture \"" + name + "\" must be a path");
            // A texture that fails logs its own line; the material goes on without it.
            if (auto tex = store.Load<Texture>(value.get<std::string>())) m->SetTexture(name, tex);
        }
    }
    if (!badSection.empty()) return Status::Failure(badSection);

    // With a GPU, a shader that does not build is this material's fault, said now; without
    // one, at least the shader must exist.
    RenderSystem& rs = store.GetRuntime().Get<RenderSystem>();
    if (!rs.HasGpu()) {
        const std::string& name = m->ShaderName();
        if (ShaderNames::IsAssetPath(name) ? !store.Exists(name + ".frag")
                                           : BuiltinShaders::Find(name) == nullptr)
            return Status::Failure("unknown shader '" + name + "'");
    } else {
        const std::string& name = m->ShaderName();
        if (ShaderNames::IsAssetPath(name)) {
            Result<std::string> vertex = store.ReadText(name + ".vert");
            if (!vertex) return vertex.AsStatus().WithContext("shader '" + name + "'");
            Result<std::string> fragment = store.ReadText(name + ".frag");
            if (!fragment) return fragment.AsStatus().WithContext("shader '" + name + "'");
            // An asset shader is registered under its path before Get asks for it by that name.
            // Built-in names skip this step.
            rs.Shaders().Register(name, *vertex, *fragment);
        }
        auto program = rs.Shaders().Get(name);
        // Only success matters here: the program is not kept, and a failure is reported with the
        // shader's name in front.
        if (!program) return Status::Failure("shader '" + name + "': " + program.Error());
    }
    return m;
}

}  // namespace engine
