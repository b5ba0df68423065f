/*
 * Encodes clips as 16-bit PCM WAV: Encode puts the output of Header in front of the samples
 * converted by ToPcm16, and WriteFile stores the finished bytes. An empty vector from Encode means
 * that the clip cannot be encoded, which WriteFile turns into a failure status. The file is
 * written in full under a temporary name and renamed last, so a failed write does not leave a
 * half-written file at the target path.
 */
#include "engine/audio/WavWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace engine {

namespace {

// Stores the low 16 bits in little-endian order; higher bits of v are dropped, which Put32 relies
// on for its lower half.
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

}  // namespace

std::array<std::uint8_t, WavWriter::kHeaderBytes> WavWriter::Header(int sampleRateHz, int channels,
                                                                    std::uint32_t dataBytes) {
    std::array<std::uint8_t, kHeaderBytes> h{};
    const auto rate = static_cast<std::uint32_t>(sampleRateHz);
    const auto blockAlign = static_cast<std::uint32_t>(channels * 2);
    // Counts everything after the first 8 bytes, so 1000 data bytes give 1036. The sum is made in
    // 64 bits because dataBytes near the 32-bit limit would wrap; such sizes are capped below
    // instead.
    const std::uint64_t riffSize = std::uint64_t{dataBytes} + (kHeaderBytes - 8);
    h[0] = 'R', h[1] = 'I', h[2] = 'F', h[3] = 'F';
    Put32(&h[4], static_cast<std::uint32_t>(riffSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : riffSize));
    h[8] = 'W', h[9] = 'A', h[10] = 'V', h[11] = 'E';
    h[12] = 'f', h[13] = 'm', h[14] = 't', h[15] = ' ';
    Put32(&h[16], 16);
    Put16(&h[20], 1);  // PCM
    Put16(&h[22], static_cast<std::uint32_t>(channels));
    Put32(&h[24], rate);
    // Bytes per second: 48000 Hz in stereo gives 48000 * 4 = 192000.
    Put32(&h[28], rate * blockAlign);
    Put16(&h[32], blockAlign);
    Put16(&h[34], 16);
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    Put32(&h[40], dataBytes);
    return h;
}

std::int16_t WavWriter::ToPcm16(float sample) {
    // NaN fails both comparisons of the clamp and would reach lround, whose result for it is
    // unspecified.
    if (std::isnan(sample)) {
        return 0;
    }
    // The same scale as the reader, so that 16-bit data survives a read and a write unchanged.
    const double clamped = sample < -1.0f ? -1.0 : (sample > 1.0f ? 1.0 : sample);
    // Full scale is asymmetric: -1.0 becomes -32768, which fits, while 1.0 becomes 32768 and has
    // to be cut to 32767.
    const long scaled = std::lround(clamped * 32768.0);
    return static_cast<std::int16_t>(scaled > 32767 ? 32767 : scaled);
}

std::vector<std::uint8_t> WavWriter::Encode(const AudioClip& clip) {
    const std::vector<float>& samples = clip.Samples();
    const std::uint64_t dataBytes = samples.size() * 2u;
    // The size limit makes the narrowing to 32 bits below lossless. A valid clip without samples
    // still yields the 44 header bytes, so an empty result cannot be mistaken for it.
    if (!clip.Valid() || dataBytes > kMaxDataBytes) {
        return {};
    }
    const auto header =
        Header(clip.SampleRateHz(), clip.Channels(), static_cast<std::uint32_t>(dataBytes));
    std::vector<std::uint8_t> out(header.begin(), header.end());
    out.resize(kHeaderBytes + dataBytes);
    std::uint8_t* p = out.data() + kHeaderBytes;
    for (float s : samples) {
        Put16(p, static_cast<std::uint16_t>(ToPcm16(s)));
        p += 2;
    }
    return out;
}

Status WavWriter::WriteFile(const AudioClip& clip, const std::string& path) {
    const std::vector<std::uint8_t> bytes = Encode(clip);
    if (bytes.empty()) {
        return Status::Failure("clip '" + clip.Name() + "' cannot be stored as WAV");
    }
    const std::string temp = path + ".partial";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        return Status::Failure("cannot create " + temp);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes, so it can fail even when fwrite reported success. It runs in
    // either case, before the file is removed or renamed.
    const bool closed = std::fclose(file) == 0;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(temp, ec);
        return Status::Failure("cannot write " + temp);
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return Status::Failure("cannot move " + temp + " to " + path);
    }
    return Status::Success();
}

}  // namespace engine
