#include "engine/render/PngWriter.h"

#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

RenderResult<std::vector<std::uint8_t>> PngWriter::Encode(const Image& image) {
    using R = RenderResult<std::vector<std::uint8_t>>;
    if (image.Empty()) return R::Failure("cannot encode an empty image as PNG");
    std::vector<std::uint8_t> out;
    stbi_flip_vertically_on_write(0);
    const int ok = stbi_write_png_to_func(AppendBytes, &out, image.Width(), image.Height(), 4,
                                          image.Pixels().data(), image.Width() * 4);
    if (!ok || out.empty()) return R::Failure("PNG encoder failed");
    return R::Success(std::move(out));
}

RenderStatus PngWriter::Write(const std::string& path, const Image& image) {
    auto encoded = Encode(image);
    if (!encoded) return RenderStatus::Failure(encoded.Error() + " for '" + path + "'");
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        return RenderStatus::Failure("cannot open '" + tmp +
                                     "' for writing: " + std::strerror(errno));
    }
    const auto& bytes = encoded.Value();
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(tmp, ec);
        return RenderStatus::Failure("cannot write '" + tmp + "'");
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        const std::string why = ec.message();
        std::filesystem::remove(tmp, ec);
        return RenderStatus::Failure("cannot move PNG into place at '" + path + "': " + why);
    }
    return RenderStatus::Success();
}

}  // namespace engine
