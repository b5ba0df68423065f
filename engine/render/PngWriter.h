#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/RenderResult.h"

namespace engine {

// Writes RGBA8 images as PNG files, row 0 of the image at the top of the file.
class PngWriter {
  public:
    // Writes through a temporary file renamed into place, so a failed write leaves any earlier
    // file intact.
    static RenderStatus Write(const std::string& path, const Image& image);
    static RenderResult<std::vector<std::uint8_t>> Encode(const Image& image);
};

}  // namespace engine
