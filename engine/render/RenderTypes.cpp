#include "engine/render/RenderTypes.h"

#include <nlohmann/json.hpp>

#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderSettings.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderNames.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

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

std::shared_ptr<Material> LoadMaterial(AssetStore& store, const std::string& path,
                                       std::string& error) {
    std::string text;
    if (!store.ReadText(path, text, error)) return nullptr;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "malformed JSON (expected an object)";
        return nullptr;
    }
    std::string shader = "unlit";
    if (j.contains("shader")) {
        if (!j["shader"].is_string()) return error = "\"shader\" must be a string", nullptr;
        shader = j["shader"].get<std::string>();
    }
    auto m = std::make_shared<Material>(ShaderNames::Canonical(shader));
    m->SetName(path);
    if (j.contains("blend")) {
        const auto& b = j["blend"];
        std::string mode = b.is_string() ? b.get<std::string>() : "";
        if (mode == "opaque")
            m->SetBlendMode(Material::BlendMode::kOpaque);
        else if (mode == "alpha")
            m->SetBlendMode(Material::BlendMode::kAlpha);
        else if (mode == "additive")
            m->SetBlendMode(Material::BlendMode::kAdditive);
        else
            return error = "\"blend\" must be \"opaque\", \"alpha\" or \"additive\"", nullptr;
    }
    auto section = [&](const char* key) -> const nlohmann::json* {
        if (!j.contains(key)) return nullptr;
        if (!j[key].is_object()) {
            error = std::string("\"") + key + "\" must be an object";
            return nullptr;
        }
        return &j[key];
    };
    if (const auto* colors = section("colors")) {
        for (const auto& [name, value] : colors->items()) {
            glm::vec4 c;
            if (!ReadRgba(value, c))
                return error = "colour \"" + name + "\" must be [r, g, b] or [r, g, b, a]", nullptr;
            m->SetColor(name, c);
        }
    }
    if (const auto* vectors = section("vectors")) {
        for (const auto& [name, value] : vectors->items()) {
            glm::vec4 v(0.0f);
            if (!ReadRgba(value, v))
                return error = "vector \"" + name + "\" must have 3 or 4 numbers", nullptr;
            m->SetVector(name, v);
        }
    }
    if (const auto* floats = section("floats")) {
        for (const auto& [name, value] : floats->items()) {
            if (!value.is_number())
                return error = "float \"" + name + "\" must be a number", nullptr;
            m->SetFloat(name, value.get<float>());
        }
    }
    if (const auto* textures = section("textures")) {
        for (const auto& [name, value] : textures->items()) {
            if (!value.is_string())
                return error = "texture \"" + name + "\" must be a path", nullptr;
            // A texture that fails logs its own line; the material goes on without it.
            if (auto tex = store.Load<Texture>(value.get<std::string>())) m->SetTexture(name, tex);
        }
    }
    if (!error.empty()) return nullptr;

    // With a GPU, a shader that does not build is this material's fault, said now; without
    // one, at least the shader must exist.
    RenderSystem& rs = store.GetRuntime().Get<RenderSystem>();
    if (!rs.HasGpu()) {
        const std::string& name = m->ShaderName();
        if (ShaderNames::IsAssetPath(name) ? !store.Exists(name + ".frag")
                                           : BuiltinShaders::Find(name) == nullptr)
            return error = "unknown shader '" + name + "'", nullptr;
    } else {
        const std::string& name = m->ShaderName();
        if (ShaderNames::IsAssetPath(name)) {
            std::string vertex, fragment;
            if (!store.ReadText(name + ".vert", vertex, error) ||
                !store.ReadText(name + ".frag", fragment, error))
                return error = "shader '" + name + "': " + error, nullptr;
            rs.Shaders().Register(name, vertex, fragment);
        }
        auto program = rs.Shaders().Get(name);
        if (!program) return error = "shader '" + name + "': " + program.Error(), nullptr;
    }
    return m;
}

std::shared_ptr<Texture> LoadTexture(AssetStore& store, const std::string& path,
                                     std::string& error) {
    std::string full;
    if (!store.Resolve(path, full, error)) return nullptr;
    auto image = Image::LoadFile(full);
    if (!image) return error = image.Error(), nullptr;
    RenderSystem& rs = store.GetRuntime().Get<RenderSystem>();
    if (!rs.HasGpu())
        return std::make_shared<Texture>(
            Texture::Detached(image.Value().Width(), image.Value().Height(), path));
    auto tex = Texture::FromImage(image.Value());
    if (!tex) return error = tex.Error(), nullptr;
    tex.Value().SetName(path);
    return std::make_shared<Texture>(tex.TakeValue());
}

bool ReadVectors(const nlohmann::json& j, const char* key, int n, std::vector<float>& out,
                 std::string& error) {
    out.clear();
    if (!j.contains(key)) return true;
    if (!j[key].is_array()) return error = std::string("\"") + key + "\" must be an array", false;
    for (const auto& v : j[key]) {
        if (!v.is_array() || static_cast<int>(v.size()) != n)
            return error = std::string("\"") + key + "\" entries must have " + std::to_string(n) +
                           " numbers",
                   false;
        for (const auto& x : v) {
            if (!x.is_number())
                return error = std::string("\"") + key + "\" holds a non-number", false;
            out.push_back(x.get<float>());
        }
    }
    return true;
}

std::shared_ptr<Mesh> LoadMesh(AssetStore& store, const std::string& path, std::string& error) {
    static const std::pair<const char*, Mesh (*)()> kPrimitives[] = {
        {"mesh:box", &MeshFactory::Box},
        {"mesh:sphere", &MeshFactory::Sphere},
        {"mesh:capsule", &MeshFactory::Capsule},
        {"mesh:cylinder", &MeshFactory::Cylinder},
        {"mesh:plane", &MeshFactory::Plane},
        {"mesh:quad", &MeshFactory::Quad},
        {"mesh:sphere_inside", &MeshFactory::SphereInside},
    };
    for (const auto& [name, make] : kPrimitives)
        if (path == name) {
            auto mesh = std::make_shared<Mesh>(make());
            mesh->name = path;
            return mesh;
        }
    if (path.rfind("mesh:", 0) == 0)
        return error =
                   "unknown primitive (box, sphere, sphere_inside, capsule, cylinder, plane, quad)",
               nullptr;

    // A mesh file: {"positions": [[x,y,z]...], "normals", "uvs", "indices": [...]}.
    std::string text;
    if (!store.ReadText(path, text, error)) return nullptr;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return error = "malformed JSON (expected an object)", nullptr;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = path;
    std::vector<float> f;
    if (!ReadVectors(j, "positions", 3, f, error)) return nullptr;
    for (size_t i = 0; i + 2 < f.size(); i += 3)
        mesh->positions.emplace_back(f[i], f[i + 1], f[i + 2]);
    if (!ReadVectors(j, "normals", 3, f, error)) return nullptr;
    for (size_t i = 0; i + 2 < f.size(); i += 3)
        mesh->normals.emplace_back(f[i], f[i + 1], f[i + 2]);
    if (!ReadVectors(j, "uvs", 2, f, error)) return nullptr;
    for (size_t i = 0; i + 1 < f.size(); i += 2) mesh->uvs.emplace_back(f[i], f[i + 1]);
    if (!j.contains("indices") || !j["indices"].is_array())
        return error = "\"indices\" must be an array", nullptr;
    for (const auto& x : j["indices"]) {
        if (!x.is_number_unsigned()) return error = "\"indices\" must hold whole numbers", nullptr;
        mesh->indices.push_back(x.get<std::uint32_t>());
    }
    if (std::string bad = mesh->Validate(); !bad.empty()) return error = bad, nullptr;
    return mesh;
}

}  // namespace

void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<MeshFilter>("MeshFilter");
    registry.Register<Renderer>("Renderer");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<Light>("Light");
    registry.Register<SceneRenderSettings>("SceneRenderSettings");
}

void RegisterRenderLoaders(AssetStore& assets) {
    // typeid drops const, so fields of const meshes and textures use these too.
    assets.RegisterLoader<Material>(&LoadMaterial);
    assets.RegisterLoader<Texture>(&LoadTexture);
    assets.RegisterLoader<Mesh>(&LoadMesh);
}

}  // namespace engine
