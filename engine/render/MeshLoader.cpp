/*
 * Makes a mesh from a path, either by calling the matching factory function for a "mesh:" name or
 * by reading a JSON file. File data passes through a flat list of floats that is regrouped into
 * vectors, and Mesh::Validate has the last word before the mesh is returned. In both cases the
 * mesh is named after its path.
 */
#include "engine/render/MeshLoader.h"

#include <nlohmann/json.hpp>

#include "engine/core/AssetStore.h"
#include "engine/render/MeshFactory.h"

namespace engine {
namespace {

// Flattens the arrays: [[1,2,3],[4,5,6]] with n = 3 gives six floats. An absent key succeeds with
// an empty list, and clearing first lets the caller reuse one buffer without keeping the previous
// section's numbers.
Status ReadVectors(const nlohmann::json& j, const char* key, int n, std::vector<float>& out) {
    out.clear();
    if (!j.contains(key)) return {};
    if (!j[key].is_array()) return Status::Failure(std::string("\"") + key + "\" must be an array");
    for (const auto& v : j[key]) {
        if (!v.is_array() || static_cast<int>(v.size()) != n)
            return Status::Failure(std::string("\"") + key + "\" entries must have " +
                                   std::to_string(n) + " numbers");
        for (const auto& x : v) {
            if (!x.is_number())
                return Status::Failure(std::string("\"") + key + "\" holds a non-number");
            out.push_back(x.get<float>());
        }
    }
    return {};
}

}  // namespace

Result<std::shared_ptr<Mesh>> MeshLoader::Load(AssetStore& store, const std::string& path) {
    // The table holds function pointers, so only the primitive asked for is built.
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
    // Tests for the prefix at position 0 only. A mistyped primitive stops here with the list of
    // names instead of being looked up as a file.
    if (path.rfind("mesh:", 0) == 0)
        return Status::Failure(
            "unknown primitive (box, sphere, sphere_inside, capsule, cylinder, plane, quad)");

    // A mesh file: {"positions": [[x,y,z]...], "normals", "uvs", "indices": [...]}.
    Result<std::string> text = store.ReadText(path);
    if (!text) return text.AsStatus();
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return Status::Failure("malformed JSON (expected an object)");
    auto mesh = std::make_shared<Mesh>();
    mesh->name = path;
    std::vector<float> f;
    if (Status read = ReadVectors(j, "positions", 3, f); !read) return read;
    // ReadVectors has checked the size of each entry, so the list divides into threes with nothing
    // left over.
    for (size_t i = 0; i + 2 < f.size(); i += 3)
        mesh->positions.emplace_back(f[i], f[i + 1], f[i + 2]);
    if (Status read = ReadVectors(j, "normals", 3, f); !read) return read;
    for (size_t i = 0; i + 2 < f.size(); i += 3)
        mesh->normals.emplace_back(f[i], f[i + 1], f[i + 2]);
    if (Status read = ReadVectors(j, "uvs", 2, f); !read) return read;
    for (size_t i = 0; i + 1 < f.size(); i += 2) mesh->uvs.emplace_back(f[i], f[i + 1]);
    if (!j.contains("indices") || !j["indices"].is_array())
        return Status::Failure("\"indices\" must be an array");
    for (const auto& x : j["indices"]) {
        // Accepts 3 but rejects -3 and 3.0, which the parser stores as other number types.
        if (!x.is_number_unsigned()) return Status::Failure("\"indices\" must hold whole numbers");
        mesh->indices.push_back(x.get<std::uint32_t>());
    }
    // Runs once all arrays are filled, because it compares their lengths and checks indices
    // against the vertex count. A file without positions passes only if its index list is empty
    // too, along with any normals and uvs.
    if (std::string bad = mesh->Validate(); !bad.empty()) return Status::Failure(bad);
    return mesh;
}

}  // namespace engine
