#pragma once

#include <GLES3/gl3.h>

#include "engine/core/Result.h"
#include "engine/render/Mesh.h"

namespace engine {

// A mesh uploaded to the GPU: one vertex array with interleaved position, normal, uv and
// colour, and a 32-bit index buffer. Needs the GL context current to create, draw or destroy.
class GpuMesh {
  public:
    static constexpr GLuint kPositionLocation = 0;
    static constexpr GLuint kNormalLocation = 1;
    static constexpr GLuint kUvLocation = 2;
    static constexpr GLuint kColorLocation = 3;

    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(GpuMesh&& other) noexcept;
    GpuMesh& operator=(GpuMesh&& other) noexcept;
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    static Result<GpuMesh> Upload(const Mesh& mesh);
    // Replaces the contents, e.g. for quads rebuilt every frame.
    Status Update(const Mesh& mesh);

    void Draw() const;
    std::size_t IndexCount() const { return indexCount_; }
    bool Valid() const { return vao_ != 0; }

  private:
    void Release();

    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    std::size_t indexCount_ = 0;
};

}  // namespace engine
