/*
 * Encodes RGBA8 pixels through libpng, either into a byte vector or into a file. Both entry points
 * fill a Sink and pass it to EncodeInto, whose callbacks route libpng's output and error text back
 * through it. Errors leave libpng by longjmp and come out as a false return, which the entry
 * points turn into a message. The file path writes and closes a temporary file before renaming it
 * over the target.
 */
#include "engine/render/PngWriter.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {

// Shared by the callbacks and the entry points: exactly one of file and bytes is set, and message
// is valid once EncodeInto returns false.
struct Sink {
    std::FILE* file = nullptr;  // or, without a file:
    std::vector<std::uint8_t>* bytes = nullptr;
    bool failed = false;
    char message[200] = {};
};

void OnError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message ? message : "PNG error");
    // libpng requires an error handler not to return; this jumps to the setjmp in EncodeInto.
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, size_t size) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (sink->file) {
        if (std::fwrite(data, 1, size, sink->file) != size) {
            // Set before png_error, which does not return, so Write can tell a disk failure from
            // an encoder failure.
            sink->failed = true;
            png_error(png, "write failed");
        }
    } else {
        sink->bytes->insert(sink->bytes->end(), data, data + size);
    }
}

void OnFlush(png_structp png) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (sink->file) std::fflush(sink->file);
}

// Only plain data lives in this frame, since libpng leaves it by longjmp on an error.
bool EncodeInto(Sink& sink, const Image& image, int level) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    if (!png) {
        std::snprintf(sink.message, sizeof sink.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(sink.message, sizeof sink.message, "out of memory");
        return false;
    }
    // A later libpng error resumes here with a nonzero value. The jump point is set once both
    // structs exist, so this one branch frees them both.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, OnWrite, OnFlush);
    png_set_compression_level(png, std::clamp(level, 0, 9));
    // Rendered frames compress better with the one adaptive filter than with all five tried.
    png_set_filter(png, 0, level <= PngWriter::kFastLevel ? PNG_FILTER_SUB : PNG_ALL_FILTERS);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()),
                 static_cast<png_uint_32>(image.Height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const auto* base = reinterpret_cast<const png_byte*>(image.Pixels().data());
    // Rows are packed at four bytes a pixel: at width 640 the stride is 2560, so row 2 starts at
    // byte 5120.
    const size_t stride = static_cast<size_t>(image.Width()) * 4;
    for (int y = 0; y < image.Height(); ++y)
        png_write_row(png, base + stride * static_cast<size_t>(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> PngWriter::Encode(const Image& image, int compressionLevel) {
    using R = Result<std::vector<std::uint8_t>>;
    if (image.Empty()) return R::Failure("cannot encode an empty image as PNG");
    std::vector<std::uint8_t> out;
    Sink sink;
    sink.bytes = &out;
    if (!EncodeInto(sink, image, compressionLevel))
        return R::Failure(std::string("PNG encoder failed: ") + sink.message);
    return R::Success(std::move(out));
}

Status PngWriter::Write(const std::string& path, const Image& image, int compressionLevel) {
    if (image.Empty())
        return Status::Failure("cannot encode an empty image as PNG for '" + path + "'");
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        return Status::Failure("cannot open '" + tmp + "' for writing: " + std::strerror(errno));
    }
    Sink sink;
    sink.file = f;
    const bool encoded = EncodeInto(sink, image, compressionLevel);
    // Closing flushes buffered bytes, so a full disk may show up only here. It also has to come
    // before the remove or rename, since Windows can refuse either on an open file.
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (!encoded || !closed) {
        std::filesystem::remove(tmp, ec);
        if (sink.failed || !closed) return Status::Failure("cannot write '" + tmp + "'");
        return Status::Failure(std::string("PNG encoder failed: ") + sink.message + " for '" +
                               path + "'");
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // The text is copied first because the remove below overwrites ec.
        const std::string why = ec.message();
        std::filesystem::remove(tmp, ec);
        return Status::Failure("cannot move PNG into place at '" + path + "': " + why);
    }
    return Status::Success();
}

}  // namespace engine
