/*
 * Owns a vertex array and two buffers, and turns a Mesh into one interleaved vertex stream plus
 * 32-bit indices. Upload makes the GL objects and fixes the vertex layout once, then hands over to
 * Update, which fills the buffers and can be called again with other contents. Draw uses what the
 * last Update stored. Moves pass the GL names on, so one object at a time deletes them.
 */
#include "engine/render/GpuMesh.h"

#include <vector>

#include "engine/render/GlErrors.h"

namespace engine {
namespace {

// Position 3, normal 3, uv 2 and colour 4. The order written in Interleave and the offsets in
// Upload have to agree with this sum.
constexpr int kFloatsPerVertex = 12;

// Fills `out`, whose room is kept by the caller between calls.
void Interleave(const Mesh& mesh, std::vector<float>& out) {
    out.clear();
    out.reserve(mesh.VertexCount() * kFloatsPerVertex);
    for (std::size_t i = 0; i < mesh.VertexCount(); ++i) {
        const glm::vec3 p = mesh.positions[i];
        // Absent attributes get defaults (normal along -z, uv zero, white), so one layout serves
        // every mesh. An array that is not empty is read at `i` and needs an entry per vertex.
        const glm::vec3 n = mesh.normals.empty() ? glm::vec3(0, 0, -1) : mesh.normals[i];
        const glm::vec2 uv = mesh.uvs.empty() ? glm::vec2(0) : mesh.uvs[i];
        const glm::vec4 c = mesh.colors.empty() ? glm::vec4(1) : mesh.colors[i];
        out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
    }
}

}  // namespace

GpuMesh::~GpuMesh() { Release(); }

GpuMesh::GpuMesh(GpuMesh&& other) noexcept
    : vao_(other.vao_), vbo_(other.vbo_), ibo_(other.ibo_), indexCount_(other.indexCount_) {
    // GL ignores the name 0 and Release skips it, so the moved-from object's destructor deletes
    // nothing.
    other.vao_ = other.vbo_ = other.ibo_ = 0;
    other.indexCount_ = 0;
}

GpuMesh& GpuMesh::operator=(GpuMesh&& other) noexcept {
    if (this != &other) {
        // The objects held so far are deleted first, or their names would be lost. The self-check
        // above keeps a self-move from deleting what it is about to keep.
        Release();
        vao_ = other.vao_;
        vbo_ = other.vbo_;
        ibo_ = other.ibo_;
        indexCount_ = other.indexCount_;
        other.vao_ = other.vbo_ = other.ibo_ = 0;
        other.indexCount_ = 0;
    }
    return *this;
}

void GpuMesh::Release() {
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
    if (ibo_ != 0) glDeleteBuffers(1, &ibo_);
    vao_ = vbo_ = ibo_ = 0;
    indexCount_ = 0;
}

Result<GpuMesh> GpuMesh::Upload(const Mesh& mesh) {
    using R = Result<GpuMesh>;
    // A local owner: on each failure return below, its destructor deletes whatever was created.
    GpuMesh gpu;
    glGenVertexArrays(1, &gpu.vao_);
    glGenBuffers(1, &gpu.vbo_);
    glGenBuffers(1, &gpu.ibo_);
    glBindVertexArray(gpu.vao_);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo_);
    // The vertex array records this binding, so Update and Draw get the index buffer just by
    // binding `vao_`.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo_);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    // With a buffer bound, GL takes the pointer as a byte offset: the colour at float 8 starts at
    // byte 32 of a 48-byte vertex.
    const auto offset = [](int floats) {
        return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(floats * sizeof(float)));
    };
    glEnableVertexAttribArray(kPositionLocation);
    glVertexAttribPointer(kPositionLocation, 3, GL_FLOAT, GL_FALSE, stride, offset(0));
    glEnableVertexAttribArray(kNormalLocation);
    glVertexAttribPointer(kNormalLocation, 3, GL_FLOAT, GL_FALSE, stride, offset(3));
    glEnableVertexAttribArray(kUvLocation);
    glVertexAttribPointer(kUvLocation, 2, GL_FLOAT, GL_FALSE, stride, offset(6));
    glEnableVertexAttribArray(kColorLocation);
    glVertexAttribPointer(kColorLocation, 4, GL_FLOAT, GL_FALSE, stride, offset(8));
    glBindVertexArray(0);
    // Each attribute has already recorded `vbo_`, so clearing this binding leaves the layout
    // intact.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!WASP_GL_CHECK("GpuMesh::Upload")) {
        return R::Failure("GL rejected the vertex layout of mesh '" + mesh.name + "'");
    }
    auto status = gpu.Update(mesh);
    if (!status) return R::Failure(status.Error());
    return R::Success(std::move(gpu));
}

Status GpuMesh::Update(const Mesh& mesh) {
    const std::string problem = mesh.Validate();
    if (!problem.empty()) {
        return Status::Failure("mesh '" + mesh.name + "' cannot be uploaded: " + problem);
    }
    if (vao_ == 0) return Status::Failure("mesh has no GPU buffers");
    // Meshes streamed every frame reuse one buffer instead of allocating each time.
    thread_local std::vector<float> vertices;
    Interleave(mesh, vertices);
    // The element buffer binding belongs to the vertex array, so bind that first.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // Unbound so that a later element buffer binding elsewhere does not replace the one kept in
    // this vertex array.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    indexCount_ = mesh.indices.size();
    if (!WASP_GL_CHECK("GpuMesh::Update")) {
        return Status::Failure("GL rejected the buffers of mesh '" + mesh.name + "'");
    }
    return Status::Success();
}

void GpuMesh::Draw() const {
    // Default-made, moved-from and index-less meshes draw nothing. The program and its uniforms
    // are the caller's to set.
    if (vao_ == 0 || indexCount_ == 0) return;
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount_), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

}  // namespace engine
