/*
 * Decodes a whole Ogg Vorbis stream held in memory. ReadFile loads the file within a size limit
 * and passes the bytes to Parse, where libvorbisfile pulls them through callbacks over a Memory
 * cursor. Parse checks the format, then decodes block by block and builds the clip only after the
 * last block, so a failure never returns partial audio. Errors travel as text in the result, and
 * ReadFile puts the path in front of those from Parse.
 */
#include "engine/audio/OggVorbisReader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {

namespace {

// Read position over bytes owned by the caller. The cursor never passes bytes.size(), which keeps
// the subtraction in ReadMemory from wrapping.
struct Memory {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

// Follows fread: returns whole items read, and 0 at the end of the data.
size_t ReadMemory(void* ptr, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    if (size == 0) return 0;
    const std::size_t want = size * count;
    const std::size_t n = std::min(want, m->bytes.size() - m->at);
    std::memcpy(ptr, m->bytes.data() + m->at, n);
    m->at += n;
    return n / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(m->at);
    if (whence == SEEK_END) base = static_cast<ogg_int64_t>(m->bytes.size());
    const ogg_int64_t to = base + offset;
    // Landing exactly on the end is allowed, because the library seeks there to learn the length.
    // A refused seek leaves the cursor where it was.
    if (to < 0 || to > static_cast<ogg_int64_t>(m->bytes.size())) return -1;
    m->at = static_cast<std::size_t>(to);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

OggReadResult Fail(std::string text) {
    OggReadResult r;
    r.error = std::move(text);
    return r;
}

}  // namespace

bool OggVorbisReader::LooksLikeOgg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

OggReadResult OggVorbisReader::Parse(std::span<const std::uint8_t> bytes, std::string clipName) {
    if (!LooksLikeOgg(bytes)) return Fail("not an Ogg stream");
    Memory memory{bytes, 0};
    // No close callback, since the bytes belong to the caller.
    ov_callbacks callbacks{&ReadMemory, &SeekMemory, nullptr, &TellMemory};
    OggVorbis_File file;
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) {
        // A file cut short fails the seekable open (it looks for the last page); read as a
        // stream it still gives the audio up to the cut.
        memory.at = 0;
        // Without a seek callback the library treats the source as a plain stream. The cursor had
        // to be rewound first because the failed attempt moved it.
        ov_callbacks stream{&ReadMemory, nullptr, nullptr, nullptr};
        if (ov_open_callbacks(&memory, &file, nullptr, 0, stream) != 0)
            return Fail("not a Vorbis stream, or its headers are damaged");
    }
    // Set up only after a successful open; a failed one leaves nothing to clear.
    std::unique_ptr<OggVorbis_File, int (*)(OggVorbis_File*)> guard(&file, &ov_clear);

    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->rate <= 0 || info->channels < 1)
        return Fail("stream without a usable rate or channel count");
    if (info->channels > AudioClip::kMaxChannels)
        return Fail(std::to_string(info->channels) + " channels; mono or stereo only");
    const int channels = info->channels;
    const long rate = info->rate;
    const auto maxFrames = static_cast<std::size_t>(kMaxSeconds * static_cast<double>(rate));

    std::vector<float> samples;
    // Negative for an unseekable stream, in which case nothing is reserved and the vector grows as
    // needed. The cap at maxFrames keeps a huge declared total from reserving more than could be
    // accepted.
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    if (total > 0) samples.reserve(std::min<std::size_t>(total, maxFrames) * channels);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long got = ov_read_float(&file, &pcm, 4096, &section);
        if (got == OV_HOLE) continue;  // a gap in the data: the decoder carries on after it
        if (got < 0) return Fail("damaged Vorbis data");
        if (got == 0) break;
        // Chained streams may change format at a link, but a clip has a single rate and channel
        // count.
        const vorbis_info* now = ov_info(&file, section);
        if (!now || now->channels != channels || now->rate != rate)
            return Fail("chained streams of different formats");
        // Tested before appending; a stream of exactly kMaxSeconds still passes.
        if (samples.size() / channels + static_cast<std::size_t>(got) > maxFrames)
            return Fail("longer than " + std::to_string(static_cast<int>(kMaxSeconds)) + " s");
        // The decoder gives one array per channel; the clip wants them interleaved, left then
        // right for stereo. Lossy decoding can overshoot full scale, hence the clamp.
        for (long f = 0; f < got; ++f)
            for (int c = 0; c < channels; ++c)
                samples.push_back(std::clamp(pcm[c][f], -1.0f, 1.0f));
    }
    if (samples.empty()) return Fail("no audio in the stream");
    OggReadResult result;
    result.clip =
        AudioClip(std::move(clipName), static_cast<int>(rate), channels, std::move(samples));
    return result;
}

OggReadResult OggVorbisReader::ReadFile(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) return Fail("cannot open " + path);
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        if (bytes.size() + got > kMaxFileBytes)
            return Fail(path + " exceeds " + std::to_string(kMaxFileBytes) + " bytes");
        bytes.insert(bytes.end(), buffer, buffer + got);
        // A short read means either the end or an error; ferror below tells them apart.
        if (got < sizeof buffer) break;
    }
    if (std::ferror(file.get())) return Fail("read error in " + path);
    OggReadResult result = Parse(bytes, std::filesystem::path(path).stem().string());
    if (!result.Ok()) result.error = path + ": " + result.error;
    return result;
}

}  // namespace engine
