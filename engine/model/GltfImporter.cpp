/*
 * Imports a glTF 2.0 file into the asset store as textures, materials, meshes, skins, animation
 * clips and one scene template. GltfImporter::Read resolves the path, has tinygltf parse the file
 * through callbacks confined to the assets root, then hands the parsed model to Reader. Reader
 * converts it in stages whose order matters, since later stages index what earlier ones recorded:
 * textures by number, which primitives are skinned, and the path of each placed node. Assets are
 * queued while reading and stored after the last stage succeeds, under names made of the file, a
 * '#' and a part name. Geometry, transforms and keys all pass through the same x mirror, so they
 * stay consistent with one another.
 */
#include "engine/model/GltfImporter.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/anim/AnimationClip.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Template.h"
#include "engine/model/SkinnedMesh.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The glTF primitive mode for separate triangles. Meshes and Components both test it, and they
// must skip the same primitives.
constexpr int kTriangles = 4;
// 256 MiB, or 268,435,456 bytes. ReadWhole accepts a file of exactly this size and refuses one a
// byte larger.
constexpr size_t kMaxFileBytes = 256u << 20;

// x mirrored: glTF is right-handed, the engine left-handed.
Vec3 Mirror(Vec3 v) { return {-v.x, v.y, v.z}; }
// A mirror through x keeps the x part of a rotation axis and flips y and z, because the sense of
// rotation reverses along with the axis. This gives the same rotation as the matrix overload: a
// turn about x is unchanged, a turn about y runs the other way.
Quat Mirror(const Quat& q) { return Math::MakeQuat(q.x, -q.y, -q.z, q.w); }
// Mirrors on both sides, so the result takes engine-space input and gives engine-space output. The
// scale by -1 on x is its own inverse, so inverses are preserved: a mirrored inverse bind matrix
// is still the inverse of the mirrored bind matrix.
Mat4 Mirror(const Mat4& m) {
    const Mat4 s = glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f));
    return s * m * s;
}

// Everything outside the model's own folder tree under the assets root is refused, so a
// file's URIs cannot reach elsewhere on the disk.
struct FileAccess {
    // Must already be canonical, because Inside compares it element by element with a canonical
    // path. GltfImporter::Read prepares it from the store's root.
    fs::path root;
};

// Resolves ".." and symbolic links in the part of the path that exists, then requires the root's
// elements to lead the file's. With root /data/assets, /data/assets/../x becomes /data/x and is
// refused. Comparing whole elements also refuses /data/assets2/x, which a plain string prefix test
// would let through. A path that cannot be resolved counts as outside.
bool Inside(const fs::path& root, const std::string& file) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::path(file), ec);
    if (ec) return false;
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *r != *q) return false;
    return true;
}

// A file outside the root is reported as absent, just like a directory or a missing file. The
// error_code overload keeps a file system error from throwing through tinygltf.
bool FileExists(const std::string& file, void* user) {
    std::error_code ec;
    return Inside(static_cast<FileAccess*>(user)->root, file) && fs::is_regular_file(file, ec);
}

// Returns the path unchanged, so "~" and environment variables in a URI are taken literally.
std::string ExpandPath(const std::string& path, void*) { return path; }

// Reads a file for tinygltf, repeating the root test here because the loader may call this without
// asking FileExists first. Each failure appends a line to err, which tinygltf may already have
// written to; GltfImporter::Read later joins the lines into one message.
bool ReadWhole(std::vector<unsigned char>* out, std::string* err, const std::string& file,
               void* user) {
    if (!Inside(static_cast<FileAccess*>(user)->root, file)) {
        if (err) *err += "'" + file + "' is outside the assets folder\n";
        return false;
    }
    std::error_code ec;
    // The size is checked before anything is allocated, so an oversized file costs no memory.
    const auto size = fs::file_size(file, ec);
    if (ec || size > kMaxFileBytes) {
        if (err) *err += "cannot read '" + file + "'\n";
        return false;
    }
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        if (err) *err += "cannot open '" + file + "'\n";
        return false;
    }
    out->resize(size);
    // An empty file skips fread, since data() of an empty vector may be null; zero bytes then
    // match the zero size and the read succeeds.
    const size_t got = size ? std::fread(out->data(), 1, size, f) : 0;
    std::fclose(f);
    if (got != size) {
        if (err) *err += "short read of '" + file + "'\n";
        return false;
    }
    return true;
}

// The loader's callback table has a slot for writing. Importing writes no files, so this one
// refuses.
bool WriteWhole(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Replaces tinygltf's own image decoding with the engine's. The result is declared as four 8-bit
// channels, which is the layout Textures checks for before it uses an image.
bool DecodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void*) {
    auto decoded = Image::LoadMemory(bytes, static_cast<size_t>(size));
    if (!decoded) {
        if (err) *err += "image " + std::to_string(index) + ": " + decoded.Error() + "\n";
        return false;
    }
    image->width = decoded.Value().Width();
    image->height = decoded.Value().Height();
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(decoded.Value().Pixels());
    return true;
}

// Converts one parsed model. It keeps references to the store and the model, so both must outlive
// it, and it is meant for a single Run, since the member lists fill up and are not cleared. The
// stage methods return false after recording a message through Fail, which ends the run.
class Reader {
  public:
    Reader(AssetStore& store, std::string file, const tinygltf::Model& model)
        : store_(store), file_(std::move(file)), m_(model) {}

    Status Run();

  private:
    // Returns false so that a stage can write "return Fail(...)". Run turns the kept message into
    // the Status.
    bool Fail(std::string why) {
        error_ = std::move(why);
        return false;
    }
    std::string Part(const std::string& name) const { return file_ + "#" + name; }
    // Parts reach the store only once the whole file has been read.
    template <class T>
    void Stage(const std::string& name, std::shared_ptr<T> asset) {
        // The closure shares ownership of the asset but holds a raw pointer to this Reader, so the
        // queue has to run while the Reader is alive, as it does inside Run.
        puts_.push_back([this, name, asset] { store_.Put<T>(name, asset); });
    }

    // Accessor `index` as `comps` numbers per element; normalised integers read as 0..1.
    bool Read(int index, int comps, std::vector<float>& out, const char* what);
    bool Nodes();
    bool EmitNode(int node, int parent, std::vector<int>& stack);
    bool Textures();
    bool Materials();
    bool Meshes();
    bool Skins();
    bool Animations();
    json Components(const tinygltf::Node& node, int nodeIndex, json& extraObjects);

    AssetStore& store_;
    std::string file_;
    const tinygltf::Model& m_;
    std::string error_;
    std::vector<int> parentOf_;
    std::vector<std::string> pathOf_;  // from the placing object, "" for nodes not shown
    // Template entries, a parent before its children. The ids are node index + 1.
    json objects_ = json::array();
    // The last id handed out to an object that has no node of its own. Nodes starts it at the node
    // count, so with 5 nodes the ids 1 to 5 belong to nodes and the first extra object gets 6.
    int nextExtraId_ = 0;
    std::vector<std::vector<bool>> skinned_;  // per mesh, per primitive
    // Entry i belongs to the file's texture i; Materials indexes it with the file's own numbers.
    std::vector<std::shared_ptr<Texture>> textures_;
    std::vector<std::function<void()>> puts_;
};

// Checks the accessor, its view and its buffer in turn, then widens each component to float. The
// output holds count * comps numbers with the elements back to back, whatever the stride in the
// file. On failure its contents are not meaningful, and the message begins with the caller's
// label.
bool Reader::Read(int index, int comps, std::vector<float>& out, const char* what) {
    out.clear();
    const std::string label = std::string(what) + ": accessor " + std::to_string(index);
    if (index < 0 || index >= static_cast<int>(m_.accessors.size()))
        return Fail(label + " does not exist");
    const tinygltf::Accessor& a = m_.accessors[index];
    if (a.sparse.isSparse) return Fail(label + " is sparse, which is not read");
    const int n = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (n != comps)
        return Fail(label + " has " + std::to_string(n) + " numbers per element, expected " +
                    std::to_string(comps));
    const int csize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (csize <= 0) return Fail(label + " has an unknown component type");
    out.assign(a.count * static_cast<size_t>(comps), 0.0f);
    if (a.bufferView < 0) return true;  // all zeros, as the format says
    if (a.bufferView >= static_cast<int>(m_.bufferViews.size()))
        return Fail(label + " names a missing buffer view");
    const tinygltf::BufferView& bv = m_.bufferViews[a.bufferView];
    if (bv.buffer < 0 || bv.buffer >= static_cast<int>(m_.buffers.size()))
        return Fail(label + " names a missing buffer");
    const std::vector<unsigned char>& data = m_.buffers[bv.buffer].data;
    const size_t elem = static_cast<size_t>(csize) * comps;
    // A byteStride of 0 means tightly packed, so the step is the element's own size. A larger
    // stride is used when several attributes are interleaved in one view.
    const size_t stride = bv.byteStride ? bv.byteStride : elem;
    if (bv.byteOffset + bv.byteLength > data.size())
        return Fail(label + ": buffer view " + std::to_string(a.bufferView) +
                    " reaches past the end of its buffer");
    // The last element needs only its own bytes, not a full stride. Three VEC3 floats with stride
    // 16 and offset 4 need 4 + 16 * 2 + 12 = 48 bytes, so a view of 48 passes and one of 47 fails.
    // The count test keeps count - 1 from wrapping round at zero.
    if (a.count > 0 && a.byteOffset + stride * (a.count - 1) + elem > bv.byteLength)
        return Fail(label + " reads past the end of buffer view " + std::to_string(a.bufferView));
    const unsigned char* base = data.data() + bv.byteOffset + a.byteOffset;
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = base + i * stride;
        for (int c = 0; c < comps; ++c) {
            const unsigned char* q = p + c * csize;
            float v = 0.0f;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                    // Copied with memcpy because the byte pointer need not be aligned for a float.
                    // Infinities and NaNs are refused here, so they do not spread into positions,
                    // normals or keys.
                    std::memcpy(&v, q, 4);
                    if (!std::isfinite(v)) return Fail(label + " holds a value that is not finite");
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = a.normalized ? q[0] / 255.0f : q[0];
                    break;
                case TINYGLTF_COMPONENT_TYPE_BYTE:
                    // Signed bytes run from -128 to 127, so -128 / 127 would come to about -1.008;
                    // the clamp brings it back to -1. The signed short case does the same for
                    // -32768.
                    v = a.normalized ? std::max(static_cast<int8_t>(q[0]) / 127.0f, -1.0f)
                                     : static_cast<int8_t>(q[0]);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, q, 2);
                    v = a.normalized ? s / 65535.0f : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    int16_t s;
                    std::memcpy(&s, q, 2);
                    v = a.normalized ? std::max(s / 32767.0f, -1.0f) : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t s;
                    std::memcpy(&s, q, 4);
                    v = static_cast<float>(s);
                    break;
                }
                default:
                    return Fail(label + " has an unknown component type");
            }
            out[i * comps + c] = v;
        }
    }
    return true;
}

// Adds exactly one entry to textures_ per file texture or fails, which lets Materials check an
// index against the model's texture count and then use it on textures_.
bool Reader::Textures() {
    // A run without a renderer (or without a GPU) keeps the textures' sizes only.
    RenderSystem* rs = store_.GetRuntime().Find<RenderSystem>();
    for (size_t i = 0; i < m_.textures.size(); ++i) {
        const tinygltf::Texture& t = m_.textures[i];
        const std::string label = "texture " + std::to_string(i);
        if (t.source < 0 || t.source >= static_cast<int>(m_.images.size()))
            return Fail(label + " has no image");
        const tinygltf::Image& img = m_.images[t.source];
        if (img.width <= 0 || img.height <= 0 || img.component != 4 || img.bits != 8)
            return Fail(label + ": image " + std::to_string(t.source) + " was not decoded");
        // Repeat and mipmaps apply unless the sampler says otherwise. Only wrapS and magFilter are
        // consulted: a clamped S clamps the texture and a nearest magnification filter makes it
        // unfiltered.
        Texture::Wrap wrap = Texture::Wrap::kRepeat;
        Texture::Filter filter = Texture::Filter::kMipmapped;
        if (t.sampler >= 0 && t.sampler < static_cast<int>(m_.samplers.size())) {
            const tinygltf::Sampler& s = m_.samplers[t.sampler];
            if (s.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE) wrap = Texture::Wrap::kClamp;
            if (s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) filter = Texture::Filter::kNearest;
        }
        const std::string name = Part("texture" + std::to_string(i));
        if (!rs || !rs->HasGpu()) {
            textures_.push_back(
                std::make_shared<Texture>(Texture::Detached(img.width, img.height, name)));
            Stage<Texture>(name, textures_.back());
            continue;
        }
        auto image = Image::FromRgba(img.width, img.height, img.image);
        if (!image) return Fail(label + ": " + image.Error());
        auto tex = Texture::FromImage(image.Value(), filter, wrap);
        if (!tex) return Fail(label + ": " + tex.Error());
        tex.Value().SetName(name);
        textures_.push_back(std::make_shared<Texture>(tex.TakeValue()));
        Stage<Texture>(name, textures_.back());
    }
    return true;
}

// Stages one asset per file material, plus a plain "Lit" one for primitives that name none. Asset
// names go by index, so Components can build the same name from a primitive's material number; the
// name given in the file is only set on the material itself.
bool Reader::Materials() {
    auto fallback = std::make_shared<Material>("Lit");
    fallback->SetName(Part("material"));
    Stage<Material>(Part("material"), fallback);
    for (size_t i = 0; i < m_.materials.size(); ++i) {
        const tinygltf::Material& g = m_.materials[i];
        const bool unlit = g.extensions.count("KHR_materials_unlit") != 0;
        auto mat = std::make_shared<Material>(unlit ? "Unlit" : "Lit");
        mat->SetName(g.name.empty() ? Part("material" + std::to_string(i)) : g.name);
        const auto& f = g.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4)
            mat->SetColor(glm::vec4(static_cast<float>(f[0]), static_cast<float>(f[1]),
                                    static_cast<float>(f[2]), static_cast<float>(f[3])));
        const int tex = g.pbrMetallicRoughness.baseColorTexture.index;
        if (tex >= 0) {
            if (tex >= static_cast<int>(m_.textures.size()))
                return Fail("material " + std::to_string(i) + " names a missing texture");
            mat->SetTexture(Material::kMainTexture, textures_[static_cast<size_t>(tex)]);
        }
        if (const int normal = g.normalTexture.index; normal >= 0) {
            if (normal >= static_cast<int>(m_.textures.size()))
                return Fail("material " + std::to_string(i) + " names a missing normal texture");
            mat->SetTexture("_BumpMap", textures_[static_cast<size_t>(normal)]);
            mat->SetFloat("_BumpScale", static_cast<float>(g.normalTexture.scale));
        }
        if (g.alphaMode == "BLEND") mat->SetBlendMode(Material::BlendMode::kAlpha);
        Stage<Material>(Part("material" + std::to_string(i)), mat);
    }
    return true;
}

// Turns every triangle primitive into its own Mesh asset, named by mesh and primitive number, such
// as "mesh2.0". Skipped primitives still use up their number, so the names match those Components
// builds. A primitive with joints and weights gets a SkinnedMesh as well, and skinned_ records it
// for Components.
bool Reader::Meshes() {
    skinned_.assign(m_.meshes.size(), {});
    for (size_t mi = 0; mi < m_.meshes.size(); ++mi) {
        const tinygltf::Mesh& gm = m_.meshes[mi];
        skinned_[mi].assign(gm.primitives.size(), false);
        for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
            const tinygltf::Primitive& p = gm.primitives[pi];
            const std::string label =
                "mesh " + std::to_string(mi) + " primitive " + std::to_string(pi);
            if (p.mode != kTriangles && p.mode != -1) continue;  // lines and points: not drawn
            // Gives the accessor index of an attribute, or -1 when the primitive lacks it.
            auto attr = [&](const char* name) {
                auto it = p.attributes.find(name);
                return it == p.attributes.end() ? -1 : it->second;
            };
            auto mesh = std::make_shared<Mesh>();
            mesh->name = Part("mesh" + std::to_string(mi) + "." + std::to_string(pi));
            // Shared scratch buffer: each Read clears and refills it, so its values must be used
            // before the next Read. The sized check below looks at whatever was read last.
            std::vector<float> f;
            if (attr("POSITION") < 0) return Fail(label + " has no POSITION");
            if (!Read(attr("POSITION"), 3, f, (label + " POSITION").c_str())) return false;
            for (size_t i = 0; i + 2 < f.size(); i += 3)
                mesh->positions.push_back(Mirror(Vec3(f[i], f[i + 1], f[i + 2])));
            const size_t n = mesh->positions.size();
            // The vertex arrays are parallel, so an attribute must have one element per position.
            // For 4 positions a NORMAL accessor must give 12 numbers; 9 is reported as 3 elements
            // for 4 positions.
            auto sized = [&](const char* name, size_t per) {
                if (f.size() != n * per)
                    return Fail(label + " " + name + " has " + std::to_string(f.size() / per) +
                                " elements for " + std::to_string(n) + " positions");
                return true;
            };
            if (attr("NORMAL") >= 0) {
                if (!Read(attr("NORMAL"), 3, f, (label + " NORMAL").c_str()) || !sized("NORMAL", 3))
                    return false;
                for (size_t i = 0; i + 2 < f.size(); i += 3)
                    mesh->normals.push_back(Mirror(Vec3(f[i], f[i + 1], f[i + 2])));
            }
            if (attr("TEXCOORD_0") >= 0) {
                if (!Read(attr("TEXCOORD_0"), 2, f, (label + " TEXCOORD_0").c_str()) ||
                    !sized("TEXCOORD_0", 2))
                    return false;
                // glTF's v runs down the picture; the engine's up.
                for (size_t i = 0; i + 1 < f.size(); i += 2)
                    mesh->uvs.emplace_back(f[i], 1.0f - f[i + 1]);
            }
            if (int c = attr("COLOR_0"); c >= 0) {
                // The component count has to be known before Read is called, so the accessor is
                // looked up here first. at() throws if the index is too large, and the handler in
                // GltfImporter::Read turns that into a failure.
                const int comps = tinygltf::GetNumComponentsInType(
                    static_cast<uint32_t>(m_.accessors.at(c).type));
                if (comps != 3 && comps != 4) return Fail(label + " COLOR_0 must be VEC3 or VEC4");
                if (!Read(c, comps, f, (label + " COLOR_0").c_str()) || !sized("COLOR_0", comps))
                    return false;
                // Colours without alpha become opaque.
                for (size_t i = 0; i + comps - 1 < f.size(); i += comps)
                    mesh->colors.emplace_back(f[i], f[i + 1], f[i + 2], comps == 4 ? f[i + 3] : 1);
            }
            if (p.indices >= 0) {
                if (!Read(p.indices, 1, f, (label + " indices").c_str())) return false;
                for (float x : f) mesh->indices.push_back(static_cast<std::uint32_t>(x));
            } else {
                // Without indices the vertices are taken in order, three to a triangle, so the
                // steps below can treat both cases alike.
                for (size_t i = 0; i < n; ++i) mesh->indices.push_back(static_cast<uint32_t>(i));
            }
            if (mesh->indices.size() % 3 != 0)
                return Fail(label + ": the index count is not a multiple of 3");
            // The mirror turns each triangle over; swapping two corners turns it back.
            for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3)
                std::swap(mesh->indices[t + 1], mesh->indices[t + 2]);
            // Checked before the normals are built, as that loop uses the indices to address
            // positions directly.
            for (uint32_t i : mesh->indices)
                if (i >= n)
                    return Fail(label + ": index " + std::to_string(i) + " is past the " +
                                std::to_string(n) + " vertices");
            if (mesh->normals.empty()) {
                // Smooth normals from the faces, facing where the corners' order says.
                mesh->normals.assign(n, Vec3(0.0f));
                for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
                    const uint32_t a = mesh->indices[t], b = mesh->indices[t + 1],
                                   c = mesh->indices[t + 2];
                    // The cross product is as long as twice the triangle's area, so larger faces
                    // weigh more in the sum. Both the positions and the corner order are already
                    // mirrored at this point, so the normal agrees with the final winding.
                    const Vec3 fn = glm::cross(mesh->positions[b] - mesh->positions[a],
                                               mesh->positions[c] - mesh->positions[a]);
                    mesh->normals[a] += fn;
                    mesh->normals[b] += fn;
                    mesh->normals[c] += fn;
                }
                // A vertex in no triangle, or only in triangles of zero area, has a zero sum that
                // cannot be normalised; it gets straight up instead.
                for (Vec3& v : mesh->normals)
                    v = glm::length(v) > 0 ? glm::normalize(v) : Vec3(0, 1, 0);
            }
            if (std::string bad = mesh->Validate(); !bad.empty()) return Fail(label + ": " + bad);
            // The plain mesh is staged for skinned primitives too, because a node may place the
            // mesh without a skin and is then drawn with a MeshFilter.
            Stage<Mesh>(mesh->name, mesh);

            if (attr("JOINTS_0") >= 0 || attr("WEIGHTS_0") >= 0) {
                if (attr("JOINTS_0") < 0 || attr("WEIGHTS_0") < 0)
                    return Fail(label + " needs both JOINTS_0 and WEIGHTS_0");
                auto skinned = std::make_shared<SkinnedMesh>();
                skinned->bindPose = mesh;
                if (!Read(attr("JOINTS_0"), 4, f, (label + " JOINTS_0").c_str()) ||
                    !sized("JOINTS_0", 4))
                    return false;
                for (size_t i = 0; i + 3 < f.size(); i += 4)
                    skinned->joints.emplace_back(f[i], f[i + 1], f[i + 2], f[i + 3]);
                if (!Read(attr("WEIGHTS_0"), 4, f, (label + " WEIGHTS_0").c_str()) ||
                    !sized("WEIGHTS_0", 4))
                    return false;
                for (size_t i = 0; i + 3 < f.size(); i += 4) {
                    glm::vec4 w(f[i], f[i + 1], f[i + 2], f[i + 3]);
                    const float sum = w.x + w.y + w.z + w.w;
                    // Makes the four weights add up to 1: (2, 2, 0, 0) becomes (0.5, 0.5, 0, 0). A
                    // vertex with no weight follows its first joint fully, which also avoids
                    // dividing by zero.
                    skinned->weights.push_back(sum > 0 ? w / sum : glm::vec4(1, 0, 0, 0));
                }
                Stage<SkinnedMesh>(Part("skinmesh" + std::to_string(mi) + "." + std::to_string(pi)),
                                   skinned);
                skinned_[mi][pi] = true;
            }
        }
    }
    return true;
}

// Stages the inverse bind matrices in the order of the skin's joints, the same order in which
// Components lists the bones. A skin without matrices keeps the identity for each joint. Joint
// indices are range-checked here, and Nodes relies on that when it looks up their paths.
bool Reader::Skins() {
    for (size_t si = 0; si < m_.skins.size(); ++si) {
        const tinygltf::Skin& s = m_.skins[si];
        const std::string label = "skin " + std::to_string(si);
        auto skin = std::make_shared<Skin>();
        skin->inverseBind.assign(s.joints.size(), Mat4(1.0f));
        if (s.inverseBindMatrices >= 0) {
            std::vector<float> f;
            if (!Read(s.inverseBindMatrices, 16, f, (label + " inverse bind matrices").c_str()))
                return false;
            if (f.size() != s.joints.size() * 16)
                return Fail(label + " has " + std::to_string(f.size() / 16) +
                            " inverse bind matrices for " + std::to_string(s.joints.size()) +
                            " joints");
            for (size_t j = 0; j < s.joints.size(); ++j)
                skin->inverseBind[j] = Mirror(glm::make_mat4(&f[j * 16]));
        }
        for (int j : s.joints)
            if (j < 0 || j >= static_cast<int>(m_.nodes.size()))
                return Fail(label + " names a missing joint node " + std::to_string(j));
        Stage<Skin>(Part("skin" + std::to_string(si)), skin);
    }
    return true;
}

// Builds the components for a node's mesh and returns those that belong on the node's own object;
// objects for further primitives are appended to extra. The caller must have checked the node's
// mesh and skin indices, as EmitNode does, and Meshes must have run to fill skinned_.
json Reader::Components(const tinygltf::Node& node, int nodeIndex, json& extra) {
    json comps = json::array();
    if (node.mesh < 0) return comps;
    const tinygltf::Mesh& gm = m_.meshes[node.mesh];
    // A node's extras may say it casts no shadow (a room's own walls).
    const bool castShadows =
        !(node.extras.IsObject() && node.extras.Has("castShadows") &&
          node.extras.Get("castShadows").IsBool() && !node.extras.Get("castShadows").Get<bool>());
    std::vector<json> parts;
    for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
        const tinygltf::Primitive& p = gm.primitives[pi];
        if (p.mode != kTriangles && p.mode != -1) continue;
        const std::string mat =
            p.material >= 0 ? Part("material" + std::to_string(p.material)) : Part("material");
        const std::string suffix = std::to_string(node.mesh) + "." + std::to_string(pi);
        json c = json::array();
        // Needs both a skinned primitive and a skin on the node; if either is missing the
        // primitive is drawn as a static mesh. Bones refer to objects by node index + 1, the id
        // EmitNode assigns, so a joint may be placed later than the mesh that uses it.
        if (skinned_[node.mesh][pi] && node.skin >= 0) {
            json bones = json::array();
            for (int j : m_.skins[node.skin].joints) bones.push_back({{"object", j + 1}});
            c.push_back({{"type", "SkinnedMeshRenderer"},
                         {"fields",
                          {{"mesh", {{"asset", Part("skinmesh" + suffix)}}},
                           {"skin", {{"asset", Part("skin" + std::to_string(node.skin))}}},
                           {"bones", bones},
                           {"material", {{"asset", mat}}}}}});
        } else {
            c.push_back({{"type", "MeshFilter"},
                         {"fields", {{"mesh", {{"asset", Part("mesh" + suffix)}}}}}});
            c.push_back({{"type", "MeshRenderer"}, {"fields", {{"material", {{"asset", mat}}}}}});
        }
        // In both branches above the renderer is the component added last, so back() is the one
        // that takes the shadow setting.
        if (!castShadows) c.back()["fields"]["castShadows"] = false;
        parts.push_back(c);
    }
    // A single part goes straight onto the node's object. With two or more, all of them go to
    // children, the first included, and the node's object carries no renderer: a "Lamp" with two
    // primitives gets the children "Lamp_0" and "Lamp_1".
    if (parts.size() == 1) return parts[0];
    // One renderer per object: each further primitive on a child of the node's object.
    for (size_t k = 0; k < parts.size(); ++k)
        extra.push_back(
            {{"id", ++nextExtraId_},
             {"name", (node.name.empty() ? "Node" : node.name) + "_" + std::to_string(k)},
             {"parent", nodeIndex + 1},
             {"components", parts[k]}});
    return comps;
}

// Places one node and then its children, depth first. The stack holds the nodes from the root down
// to the current parent, and a non-empty pathOf_ entry marks a node as already placed.
bool Reader::EmitNode(int index, int parent, std::vector<int>& stack) {
    if (index < 0 || index >= static_cast<int>(m_.nodes.size()))
        return Fail("node " + std::to_string(index) + " does not exist");
    // This test must come before the next one: an ancestor already has a path too, so a cycle
    // would otherwise be reported as a node with two parents.
    if (std::find(stack.begin(), stack.end(), index) != stack.end())
        return Fail("node " + std::to_string(index) + " is its own ancestor");
    if (!pathOf_[index].empty()) return Fail("node " + std::to_string(index) + " has two parents");
    const tinygltf::Node& node = m_.nodes[index];
    const std::string name = node.name.empty() ? "Node" + std::to_string(index) : node.name;
    if (node.mesh >= static_cast<int>(m_.meshes.size()))
        return Fail("node " + std::to_string(index) + " names a missing mesh");
    if (node.skin >= static_cast<int>(m_.skins.size()))
        return Fail("node " + std::to_string(index) + " names a missing skin");
    // Root names are part of the path, so "Arm" under the root "Body" becomes "Body/Arm".
    // Animation curves find their target by this string. The name is never empty here, which is
    // what allows "" to mean not placed.
    pathOf_[index] = parent < 0 ? name : pathOf_[parent] + "/" + name;

    Vec3 t(0.0f), s(1.0f);
    Quat r = Math::Identity();
    // A node gives either a matrix or separate parts. The matrix is mirrored first and then split:
    // the last column is the position and the lengths of the other three are the scale.
    if (node.matrix.size() == 16) {
        float f[16];
        for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(node.matrix[i]);
        const Mat4 m = Mirror(glm::make_mat4(f));
        t = Vec3(m[3]);
        s = Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
        // An axis scaled to zero has no direction left and dividing by it would give NaNs, so the
        // rotation stays at identity in that case.
        if (s.x > 0 && s.y > 0 && s.z > 0)
            r = glm::quat_cast(glm::mat3(Vec3(m[0]) / s.x, Vec3(m[1]) / s.y, Vec3(m[2]) / s.z));
    } else {
        if (node.translation.size() == 3)
            t = Mirror(Vec3(node.translation[0], node.translation[1], node.translation[2]));
        if (node.rotation.size() == 4)
            r = Mirror(Math::MakeQuat(node.rotation[0], node.rotation[1], node.rotation[2],
                                      node.rotation[3]));
        // Scale is not mirrored: flipping x before and after a scale along the axes cancels out.
        if (node.scale.size() == 3) s = Vec3(node.scale[0], node.scale[1], node.scale[2]);
    }
    json entry = {{"id", index + 1},
                  {"name", name},
                  {"transform",
                   {{"position", {t.x, t.y, t.z}},
                    {"rotation", {r.x, r.y, r.z, r.w}},
                    {"scale", {s.x, s.y, s.z}}}}};
    if (parent >= 0) entry["parent"] = parent + 1;
    json extra = json::array();
    entry["components"] = Components(node, index, extra);
    // Added before the recursion, so a parent comes ahead of its children in the template.
    objects_.push_back(entry);
    for (auto& e : extra) objects_.push_back(e);
    stack.push_back(index);
    for (int child : node.children)
        if (!EmitNode(child, index, stack)) return false;
    stack.pop_back();
    return true;
}

// Places the default scene, or the first one if no default is named. A file without scenes shows
// each node that no other node lists as a child. Nodes left unplaced keep an empty path, which
// Animations uses to drop their channels.
bool Reader::Nodes() {
    pathOf_.assign(m_.nodes.size(), "");
    nextExtraId_ = static_cast<int>(m_.nodes.size());
    std::vector<int> roots;
    if (!m_.scenes.empty()) {
        const int scene = m_.defaultScene >= 0 ? m_.defaultScene : 0;
        if (scene >= static_cast<int>(m_.scenes.size()))
            return Fail("the default scene is missing");
        roots = m_.scenes[scene].nodes;
    } else {
        std::vector<bool> child(m_.nodes.size(), false);
        for (const auto& n : m_.nodes)
            for (int c : n.children)
                if (c >= 0 && c < static_cast<int>(child.size())) child[c] = true;
        for (size_t i = 0; i < child.size(); ++i)
            if (!child[i]) roots.push_back(static_cast<int>(i));
    }
    std::vector<int> stack;
    for (int r : roots)
        if (!EmitNode(r, -1, stack)) return false;
    // A skin whose joints are not shown would pose nothing.
    for (size_t n = 0; n < m_.nodes.size(); ++n) {
        // Runs after the whole tree is placed, because a joint may come later in the scene than
        // the node whose skin uses it.
        if (pathOf_[n].empty() || m_.nodes[n].skin < 0) continue;
        for (int j : m_.skins[m_.nodes[n].skin].joints)
            if (pathOf_[j].empty())
                return Fail("skin " + std::to_string(m_.nodes[n].skin) + " joint node " +
                            std::to_string(j) + " is not in the scene");
    }
    return true;
}

// Makes one clip per animation, with a curve for each channel that moves a placed node. It depends
// on the paths from Nodes, and its values go through the same mirror as the rest poses.
bool Reader::Animations() {
    for (size_t ai = 0; ai < m_.animations.size(); ++ai) {
        const tinygltf::Animation& ga = m_.animations[ai];
        const std::string name = ga.name.empty() ? "anim" + std::to_string(ai) : ga.name;
        const std::string label = "animation '" + name + "'";
        auto clip = std::make_shared<AnimationClip>(name, 0.0f, ClipWrap::kOnce);
        float length = 0.0f;
        for (size_t ci = 0; ci < ga.channels.size(); ++ci) {
            const tinygltf::AnimationChannel& ch = ga.channels[ci];
            const std::string cl = label + " channel " + std::to_string(ci);
            if (ch.target_path == "weights") continue;  // morph weights: not animated here
            if (ch.target_node < 0 || ch.target_node >= static_cast<int>(m_.nodes.size()))
                return Fail(cl + " targets a missing node");
            if (pathOf_[ch.target_node].empty()) continue;  // outside the shown scene
            if (ch.sampler < 0 || ch.sampler >= static_cast<int>(ga.samplers.size()))
                return Fail(cl + " names a missing sampler");
            const tinygltf::AnimationSampler& sm = ga.samplers[ch.sampler];
            ClipCurve c;
            c.path = pathOf_[ch.target_node];
            c.component = "Transform";
            if (ch.target_path == "translation") {
                c.field = "localPosition", c.kind = FieldKind::Vec3, c.width = 3;
            } else if (ch.target_path == "rotation") {
                c.field = "localRotation", c.kind = FieldKind::Quat, c.width = 4;
                c.interp = ClipCurve::Interp::kSlerp;
            } else if (ch.target_path == "scale") {
                c.field = "localScale", c.kind = FieldKind::Vec3, c.width = 3;
            } else {
                return Fail(cl + " animates '" + ch.target_path + "'");
            }
            std::vector<float> times, values;
            if (!Read(sm.input, 1, times, (cl + " times").c_str())) return false;
            if (!Read(sm.output, c.width, values, (cl + " values").c_str())) return false;
            // Equal neighbouring times are allowed. Rising order also makes the last key the
            // latest, which the clip length below relies on.
            for (size_t i = 1; i < times.size(); ++i)
                if (times[i] < times[i - 1]) return Fail(cl + ": the key times go backwards");
            const bool cubic = sm.interpolation == "CUBICSPLINE";
            const size_t per = cubic ? 3 : 1;  // in-tangent, value, out-tangent
            if (values.size() != times.size() * per * c.width)
                return Fail(cl + " has " + std::to_string(values.size() / (per * c.width)) +
                            " values for " + std::to_string(times.size()) + " key times");
            auto push = [&](float t, size_t key) {
                // For cubic splines the middle of each triple is taken and the tangents are
                // dropped. Key 2 of a position curve starts at (2 * 3 + 1) * 3 = 21; without
                // tangents it starts at 2 * 3 = 6.
                const float* v = &values[(key * per + (cubic ? 1 : 0)) * c.width];
                c.times.push_back(t);
                if (c.width == 4) {
                    const Quat q = Mirror(Math::MakeQuat(v[0], v[1], v[2], v[3]));
                    c.values.insert(c.values.end(), {q.x, q.y, q.z, q.w});
                } else if (c.field == "localPosition") {
                    c.values.insert(c.values.end(), {-v[0], v[1], v[2]});
                } else {
                    c.values.insert(c.values.end(), v, v + 3);
                }
            };
            for (size_t k = 0; k < times.size(); ++k) {
                // A step holds its value up to the next key.
                if (sm.interpolation == "STEP" && k > 0) push(times[k], k - 1);
                push(times[k], k);
            }
            if (!times.empty()) length = std::max(length, times.back());
            clip->AddCurve(std::move(c));
        }
        // The length is known only once the channels have been read, but the constructor takes it,
        // so the curves are copied into a second clip that has the final value.
        auto sized = std::make_shared<AnimationClip>(name, length, ClipWrap::kOnce);
        for (const auto& c : clip->Curves()) sized->AddCurve(c);
        Stage<AnimationClip>(Part("anim/" + name), sized);
    }
    return true;
}

Status Reader::Run() {
    // The order is required: Materials uses textures_, Nodes uses skinned_ and the joint checks
    // from Skins, and Animations uses pathOf_. The && chain stops at the first failure, so error_
    // holds that stage's message and nothing staged has reached the store.
    const bool ok = Textures() && Materials() && Meshes() && Skins() && Nodes() && Animations();
    if (!ok) return Status::Failure(error_).WithContext(file_);
    for (auto& put : puts_) put();
    auto doc = std::make_shared<json>(json{{"objects", objects_}});
    // Stored last, so the assets that the template names are already in the store when it appears.
    store_.Put<Template>(Part("scene"), std::make_shared<Template>(file_, doc));
    return {};
}

}  // namespace

Status GltfImporter::Read(AssetStore& store, const std::string& file) {
    Result<std::string> resolved = store.Resolve(file);
    if (!resolved) return resolved.AsStatus();
    const std::string full = resolved.TakeValue();
    std::error_code ec;
    // Passed to the loader by address, so it has to stay in scope until loading is done.
    FileAccess access{fs::weakly_canonical(fs::path(store.Root()), ec)};
    if (ec) return Status::Failure(file + ": the assets folder cannot be read");

    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&DecodeImage, nullptr);
    loader.SetFsCallbacks({&FileExists, &ExpandPath, &ReadWhole, &WriteWhole, &access});
    tinygltf::Model model;
    std::string err, warn;
    bool loaded = false;
    std::string ext = fs::path(file).extension().string();
    // Lower-cased so that "Model.GLB" is also read as binary. Any other extension is read as JSON
    // text.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    try {
        loaded = ext == ".glb" ? loader.LoadBinaryFromFile(&model, &err, &warn, full)
                               : loader.LoadASCIIFromFile(&model, &err, &warn, full);
    } catch (const std::exception& e) {
        err = e.what();
        loaded = false;
    }
    // Puts tinygltf's messages on one line: trailing breaks and spaces go first so that no stray
    // ';' is left at the end, and "a\nb\n" becomes "a;b".
    if (!loaded) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        std::replace(err.begin(), err.end(), '\n', ';');
        return Status::Failure(file + ": " +
                               (err.empty() ? std::string("not a glTF 2.0 file") : err));
    }
    // Exceptions raised during conversion, such as the range error from at() in Meshes, become a
    // failed Status here instead of reaching the caller.
    try {
        Reader reader(store, file, model);
        return reader.Run();
    } catch (const std::exception& e) {
        return Status::Failure(file + ": " + e.what());
    }
}

}  // namespace engine
