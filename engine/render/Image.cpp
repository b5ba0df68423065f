/*
 * Keeps an image as a flat RGBA byte array, four bytes a pixel, row after row. Files and memory
 * blocks are decoded by stb_image and pass through Adopt into FromRgba, which accepts pixels only
 * when their byte count matches the size. Failures come back as a Result, while the sized
 * constructor leaves the image empty when the size is out of range.
 */
#include "engine/render/Image.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace engine {
namespace {

// Bounds the largest image to 16384 * 16384 * 4 = 1,073,741,824 bytes.
constexpr int kMaxSide = 16384;

bool ValidSize(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

}  // namespace

Image::Image(int width, int height, glm::u8vec4 fill) {
    if (!ValidSize(width, height)) return;
    width_ = width;
    height_ = height;
    pixels_.resize(static_cast<std::size_t>(width) * height * 4);
    Fill(fill);
}

Result<Image> Image::FromRgba(int width, int height, std::vector<std::uint8_t> pixels) {
    if (!ValidSize(width, height)) {
        return Result<Image>::Failure("image size " + std::to_string(width) + "x" +
                                      std::to_string(height) + " is out of range");
    }
    // The cast comes first so that the whole product is worked out in size_t, not int.
    const std::size_t expected = static_cast<std::size_t>(width) * height * 4;
    if (pixels.size() != expected) {
        return Result<Image>::Failure(
            "image of " + std::to_string(width) + "x" + std::to_string(height) + " needs " +
            std::to_string(expected) + " bytes, got " + std::to_string(pixels.size()));
    }
    Image img;
    img.width_ = width;
    img.height_ = height;
    img.pixels_ = std::move(pixels);
    return Result<Image>::Success(std::move(img));
}

namespace {

// Takes over `data`: the pixels are copied into a vector and the decoder's buffer is freed with
// its own function, also when the size is refused.
Result<Image> Adopt(stbi_uc* data, int w, int h, const std::string& what) {
    if (!data) {
        const char* why = stbi_failure_reason();
        return Result<Image>::Failure("cannot decode image " + what + ": " +
                                      (why ? why : "unknown reason"));
    }
    if (!ValidSize(w, h)) {
        stbi_image_free(data);
        return Result<Image>::Failure("image " + what + " is too large");
    }
    std::vector<std::uint8_t> pixels(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return Image::FromRgba(w, h, std::move(pixels));
}

}  // namespace

Result<Image> Image::LoadFile(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // The decoder keeps flip state globally; make sure files decode top row first.
    stbi_set_flip_vertically_on_load(0);
    // The final 4 makes the decoder convert to RGBA whatever the file holds; `channels` receives
    // the file's own count and is not needed.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    return Adopt(data, w, h, "'" + path + "'");
}

Result<Image> Image::LoadMemory(const std::uint8_t* data, std::size_t size) {
    // The decoder takes the length as an int, so larger blocks are refused before the cast.
    if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        return Result<Image>::Failure("cannot decode image from memory: no data");
    }
    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load(0);
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    return Adopt(pixels, w, h, "from memory");
}

glm::u8vec4 Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // At width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::Set(int x, int y, glm::u8vec4 colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

void Image::Fill(glm::u8vec4 colour) {
    for (std::size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        pixels_[i] = colour.r;
        pixels_[i + 1] = colour.g;
        pixels_[i + 2] = colour.b;
        pixels_[i + 3] = colour.a;
    }
}

void Image::FlipVertically() {
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    // Stops at half the height, or rows would be swapped back. With 5 rows, 0 and 4 then 1 and 3
    // change places and row 2 stays; an empty image never enters the loop.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = &pixels_[y * row];
        std::uint8_t* b = &pixels_[(height_ - 1 - y) * row];
        std::swap_ranges(a, a + row, b);
    }
}

}  // namespace engine
