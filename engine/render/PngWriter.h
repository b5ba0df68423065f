#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/Image.h"

namespace engine {

// Writes RGBA8 images as PNG files, row 0 of the image at the top of the file.
class PngWriter {
  public:
    // zlib levels: 1 is several times faster than the default 6 for frames a little larger.
    static constexpr int kFastLevel = 1;
    static constexpr int kDefaultLevel = 6;

    // Writes through a temporary file renamed into place, so a failed write leaves any earlier
    // file intact.
    static Status Write(const std::string& path, const Image& image,
                        int compressionLevel = kFastLevel);
    static Result<std::vector<std::uint8_t>> Encode(const Image& image,
                                                    int compressionLevel = kFastLevel);
};

}  // namespace engine
