/*
 * Turns the bytes of a RIFF/WAVE file into an AudioClip of float samples, or into a result holding
 * an error code and a message. ReadFile loads the file into memory and hands it to Parse, which
 * walks the chunks in order, lets ReadFormat judge the fmt chunk and returns as soon as it has
 * converted the first data chunk. The fmt chunk must therefore come before the data chunk, and
 * chunks after the data are not looked at. Failures travel back as return values built by Fail,
 * not as exceptions thrown here.
 */
#include "engine/audio/WavReader.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Little-endian whatever the host's byte order: the bytes 0x80 0xBB give 0xBB80, which is 48000.
// The caller must have checked that two bytes are there.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The bytes are widened to unsigned before shifting; a plain p[3] << 24 would work on a signed int
// and run into its sign bit for bytes from 0x80 up.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Compares four bytes exactly, so case and the trailing space of "fmt " matter. Both pointers need
// four readable bytes.
bool Tag(const std::uint8_t* p, const char* tag) {
    return p[0] == tag[0] && p[1] == tag[1] && p[2] == tag[2] && p[3] == tag[3];
}

// The clip of a failed result stays default-constructed. The message reads "error name: detail",
// and ReadFile later puts the path in front.
WavReadResult Fail(WavError error, std::string detail) {
    WavReadResult result;
    result.error = error;
    result.message = std::string(WavErrorName(error)) + ": " + std::move(detail);
    return result;
}

struct Format {
    std::uint16_t channels = 0;
    std::uint32_t sampleRateHz = 0;
};

// Returns an error result, or nothing when the format is usable.
std::optional<WavReadResult> ReadFormat(std::span<const std::uint8_t> chunk, Format& format) {
    // 16 bytes cover the fields read below, the last being the bit depth at offsets 14 and 15.
    if (chunk.size() < 16) {
        return Fail(WavError::BadFormat,
                    "fmt chunk of " + std::to_string(chunk.size()) + " bytes, need at least 16");
    }
    const std::uint8_t* p = chunk.data();
    std::uint16_t tag = U16(p);
    const std::uint16_t channels = U16(p + 2);
    const std::uint32_t rate = U32(p + 4);
    const std::uint16_t blockAlign = U16(p + 12);
    const std::uint16_t bits = U16(p + 14);
    if (tag == kFormatExtensible) {
        // cbSize(2) validBits(2) channelMask(4) then the sub-format GUID, whose first two
        // bytes carry the real format tag.
        if (chunk.size() < 40 || U16(p + 16) < 22) {
            return Fail(WavError::BadFormat, "extensible fmt chunk too short");
        }
        // Offset 24 is the 16 basic bytes plus the 2, 2 and 4 bytes of the fields before the GUID.
        // Replacing the tag lets the PCM check below serve both the plain and the extensible form.
        tag = U16(p + 24);
    }
    if (tag != kFormatPcm) {
        return Fail(WavError::Unsupported, "format tag " + std::to_string(tag) + ", need PCM");
    }
    if (bits != 16) {
        return Fail(WavError::Unsupported, std::to_string(bits) + "-bit samples, need 16-bit");
    }
    if (channels < 1 || channels > AudioClip::kMaxChannels) {
        return Fail(WavError::Unsupported,
                    std::to_string(channels) + " channels, need mono or stereo");
    }
    if (rate == 0 || rate > WavReader::kMaxSampleRateHz) {
        return Fail(WavError::BadFormat, "sample rate " + std::to_string(rate));
    }
    // With 16-bit samples a frame takes 2 bytes for mono and 4 for stereo. The bytes-per-second
    // field at offset 8 is neither read nor checked.
    if (blockAlign != channels * 2) {
        return Fail(WavError::BadFormat, "block align " + std::to_string(blockAlign) + " for " +
                                             std::to_string(channels) + " channels");
    }
    // Written only after all checks have passed, so a rejected chunk leaves the caller's format
    // untouched.
    format.channels = channels;
    format.sampleRateHz = rate;
    return std::nullopt;
}

}  // namespace

// The switch has no default, so compilers that warn about unhandled enumerators can point at one
// without a name. The return after it serves values outside the enumeration.
const char* WavErrorName(WavError error) {
    switch (error) {
        case WavError::None:
            return "no error";
        case WavError::FileUnreadable:
            return "file unreadable";
        case WavError::FileTooLarge:
            return "file too large";
        case WavError::NotRiff:
            return "not a RIFF file";
        case WavError::NotWave:
            return "not a WAVE file";
        case WavError::Truncated:
            return "truncated";
        case WavError::MissingFormat:
            return "missing fmt chunk";
        case WavError::DuplicateFormat:
            return "duplicate fmt chunk";
        case WavError::BadFormat:
            return "bad fmt chunk";
        case WavError::Unsupported:
            return "unsupported format";
        case WavError::MissingData:
            return "missing data chunk";
        case WavError::PartialFrame:
            return "partial frame";
    }
    return "unknown error";
}

WavReadResult WavReader::Parse(std::span<const std::uint8_t> bytes, std::string clipName) {
    // The length test must come first: it covers the tag, the size and the form type, which are
    // then read without further checks.
    if (bytes.size() < 12 || !Tag(bytes.data(), "RIFF")) {
        return Fail(WavError::NotRiff, "no RIFF header");
    }
    if (!Tag(bytes.data() + 8, "WAVE")) {
        return Fail(WavError::NotWave, "RIFF form is not WAVE");
    }
    // The stored size leaves out the first 8 bytes but counts the 4 of the form type. A 48-byte
    // file stores 40: 40 + 8 matches the file, and the body is 36 bytes starting at 12. Holding it
    // in 64 bits keeps the + 8 from wrapping near the 32-bit limit.
    const std::uint64_t riffSize = U32(bytes.data() + 4);
    if (riffSize < 4 || riffSize + 8 > bytes.size()) {
        return Fail(WavError::Truncated, "RIFF size " + std::to_string(riffSize) + " but " +
                                             std::to_string(bytes.size()) + " bytes in file");
    }
    // Bytes past the RIFF body are not ours to read.
    const std::span<const std::uint8_t> body = bytes.subspan(12, riffSize - 4);

    std::optional<Format> format;
    std::size_t pos = 0;
    // After an odd-sized last chunk without its pad byte, pos ends one past the body. The loop
    // condition catches that before the subtraction below could wrap around.
    while (pos < body.size()) {
        if (body.size() - pos < 8) {
            return Fail(WavError::Truncated,
                        "chunk header cut off at byte " + std::to_string(12 + pos));
        }
        const std::uint8_t* header = body.data() + pos;
        const std::uint64_t size = U32(header + 4);
        pos += 8;
        // Compared with what is left rather than by adding size to pos; pos cannot exceed the body
        // here because 8 header bytes were just found to be present.
        if (size > body.size() - pos) {
            return Fail(WavError::Truncated, "chunk of " + std::to_string(size) + " bytes with " +
                                                 std::to_string(body.size() - pos) + " left");
        }
        const std::span<const std::uint8_t> chunk = body.subspan(pos, size);
        if (Tag(header, "fmt ")) {
            if (format) {
                return Fail(WavError::DuplicateFormat, "second fmt chunk");
            }
            Format parsed;
            if (auto error = ReadFormat(chunk, parsed)) {
                return std::move(*error);
            }
            format = parsed;
        } else if (Tag(header, "data")) {
            if (!format) {
                return Fail(WavError::MissingFormat, "data chunk before any fmt chunk");
            }
            // ReadFormat admits one or two channels, so this is 2 or 4 and the modulo below cannot
            // divide by zero.
            const std::size_t blockAlign = format->channels * 2u;
            if (chunk.size() % blockAlign != 0) {
                return Fail(WavError::PartialFrame, "data of " + std::to_string(chunk.size()) +
                                                        " bytes is not a whole number of " +
                                                        std::to_string(blockAlign) +
                                                        "-byte frames");
            }
            // Two bytes make one sample. An empty data chunk passes the frame check and gives a
            // clip without samples.
            std::vector<float> samples(chunk.size() / 2);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                // The signed cast restores negative samples: 0xFFFF becomes -1. Dividing by 32768
                // then maps -32768 to exactly -1.0 and 32767 to just below 1.0.
                const auto value = static_cast<std::int16_t>(U16(chunk.data() + 2 * i));
                samples[i] = static_cast<float>(value) / 32768.0f;
            }
            WavReadResult result;
            result.clip = AudioClip(std::move(clipName), static_cast<int>(format->sampleRateHz),
                                    format->channels, std::move(samples));
            return result;
        }
        // Chunks are padded to even sizes; a missing pad after the last chunk is tolerated.
        pos += size + (size & 1u);
    }
    // A data chunk without a format has already returned from inside the loop, so this is reached
    // when the file holds neither chunk.
    if (!format) {
        return Fail(WavError::MissingFormat, "no fmt chunk");
    }
    return Fail(WavError::MissingData, "no data chunk");
}

WavReadResult WavReader::ReadFile(const std::string& path) {
    // The deleter closes the file on each of the early returns below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        return Fail(WavError::FileUnreadable, "cannot open " + path);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        // Tested before appending, so the vector never grows past the limit. A file of exactly
        // kMaxFileBytes is accepted.
        if (bytes.size() + got > kMaxFileBytes) {
            return Fail(WavError::FileTooLarge,
                        path + " exceeds " + std::to_string(kMaxFileBytes) + " bytes");
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
        // A short read means either end of file or an error; ferror tells them apart after the
        // loop.
        if (got < sizeof buffer) {
            break;
        }
    }
    if (std::ferror(file.get())) {
        return Fail(WavError::FileUnreadable, "read error in " + path);
    }
    // "music/theme.wav" gives a clip named "theme".
    WavReadResult result = Parse(bytes, std::filesystem::path(path).stem().string());
    if (!result.Ok()) {
        result.message = path + ": " + result.message;
    }
    return result;
}

}  // namespace engine
