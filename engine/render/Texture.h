#pragma once

#include <GLES3/gl3.h>

#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/Image.h"

namespace engine {

// A 2D RGBA8 texture on the GPU. Texture coordinate (0,0) is the bottom-left of the picture,
// so images (top row first) are flipped on upload. Needs a current GL context to create,
// bind or destroy.
class Texture {
  public:
    // kMipmapped: linear, with a mipmap chain made on upload (for pictures seen small).
    enum class Filter { kLinear, kNearest, kMipmapped };
    enum class Wrap { kClamp, kRepeat };

    Texture() = default;
    ~Texture();
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static Result<Texture> FromImage(const Image& image, Filter filter = Filter::kLinear,
                                     Wrap wrap = Wrap::kClamp);
    static Result<Texture> LoadFile(const std::string& path, Filter filter = Filter::kLinear,
                                    Wrap wrap = Wrap::kClamp);
    static Result<Texture> SolidColour(glm::u8vec4 colour);
    // Storage with undefined contents, e.g. as a render target's colour buffer.
    static Result<Texture> CreateEmpty(int width, int height, Filter filter = Filter::kLinear);

    // Size and name only, no GPU storage: what a run without a GPU loads for a picture.
    static Texture Detached(int width, int height, std::string name);
    void SetName(std::string name) { name_ = std::move(name); }

    // Replaces the whole contents; the image must have the texture's size.
    Status Update(const Image& image);

    void Bind(int unit) const;
    GLuint Id() const { return id_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Valid() const { return id_ != 0; }
    // Where the picture came from, for messages ("" for generated textures).
    const std::string& Name() const { return name_; }

  private:
    void Release();

    GLuint id_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::string name_;
};

}  // namespace engine
