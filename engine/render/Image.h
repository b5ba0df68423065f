#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// RGBA8 pixels in memory, row 0 at the top (as in image files).
class Image {
  public:
    Image() = default;
    Image(int width, int height, glm::u8vec4 fill = {0, 0, 0, 0});

    // Takes `pixels` (width * height * 4 bytes, top row first); fails on a size mismatch.
    static Result<Image> FromRgba(int width, int height, std::vector<std::uint8_t> pixels);
    // Decodes a PNG (or any format the image decoder knows) to RGBA8.
    static Result<Image> LoadFile(const std::string& path);
    static Result<Image> LoadMemory(const std::uint8_t* data, std::size_t size);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    std::vector<std::uint8_t>& Pixels() { return pixels_; }

    // Out-of-range reads give (0,0,0,0); out-of-range writes are ignored.
    glm::u8vec4 At(int x, int y) const;
    void Set(int x, int y, glm::u8vec4 colour);
    void Fill(glm::u8vec4 colour);
    void FlipVertically();

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
