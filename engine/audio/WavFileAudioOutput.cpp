/*
 * Records the mix as 16-bit PCM in a ".partial" file that takes the final name only once complete.
 * Open writes a header with a data length of 0, Write appends samples and counts their bytes, and
 * Close rewrites the header with that count before renaming. Write has no way to return an error,
 * so the first failure is kept in failure_, stops further writing and is reported by Close.
 */
#include "engine/audio/WavFileAudioOutput.h"

#include <filesystem>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/WavWriter.h"

namespace engine {

WavFileAudioOutput::~WavFileAudioOutput() {
    if (file_) {
        (void)Close();  // nobody is left to tell; the mixer closes and reports before this
    }
}

Status WavFileAudioOutput::Open(const std::string& path) {
    if (file_) {
        return Status::Failure("WAV output already open on " + path_);
    }
    path_ = path;
    tempPath_ = path + ".partial";
    framesWritten_ = 0;
    dataBytes_ = 0;
    failure_.clear();
    file_ = std::fopen(tempPath_.c_str(), "wb");
    if (!file_) {
        return Status::Failure("cannot create " + tempPath_);
    }
    const auto header =
        WavWriter::Header(AudioMixer::kOutputRateHz, AudioMixer::kOutputChannels, 0);
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
        Discard();
        return Status::Failure("cannot write " + tempPath_);
    }
    return Status::Success();
}

void WavFileAudioOutput::Write(const float* interleavedStereo, std::size_t frames) {
    if (!file_ || !failure_.empty() || frames == 0) {
        return;
    }
    const std::uint64_t bytes = std::uint64_t{frames} * AudioMixer::kOutputChannels * 2u;
    // Tested before anything is written, so a block that does not fit is dropped whole and
    // dataBytes_ stays within the limit.
    if (dataBytes_ + bytes > WavWriter::kMaxDataBytes) {
        failure_ = "recording longer than a WAV file can hold";
        return;
    }
    buffer_.resize(bytes);
    for (std::size_t i = 0; i < frames * AudioMixer::kOutputChannels; ++i) {
        // WAV stores the low byte first: -2 becomes 0xFFFE and is written as FE FF.
        const auto v = static_cast<std::uint16_t>(WavWriter::ToPcm16(interleavedStereo[i]));
        buffer_[2 * i] = static_cast<std::uint8_t>(v);
        buffer_[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
        failure_ = "cannot write " + tempPath_;
        return;
    }
    dataBytes_ += bytes;
    framesWritten_ += frames;
}

Status WavFileAudioOutput::Close() {
    if (!file_) {
        return Status::Failure("WAV output is not open");
    }
    if (!failure_.empty()) {
        // Discard leaves failure_ intact for the message; the next Open clears it.
        Discard();
        return Status::Failure(failure_);
    }
    const auto header = WavWriter::Header(AudioMixer::kOutputRateHz, AudioMixer::kOutputChannels,
                                          static_cast<std::uint32_t>(dataBytes_));
    const bool patched = std::fseek(file_, 0, SEEK_SET) == 0 &&
                         std::fwrite(header.data(), 1, header.size(), file_) == header.size();
    // fclose flushes buffered samples, so a full disk may show only here. The handle is invalid
    // afterwards whatever the result, hence the unconditional reset.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    std::error_code ec;
    if (!patched || !closed) {
        std::filesystem::remove(tempPath_, ec);
        return Status::Failure("cannot finish " + tempPath_);
    }
    // Until this point an earlier recording at path_ is untouched.
    std::filesystem::rename(tempPath_, path_, ec);
    if (ec) {
        std::filesystem::remove(tempPath_, ec);
        return Status::Failure("cannot move " + tempPath_ + " to " + path_);
    }
    return Status::Success();
}

void WavFileAudioOutput::Discard() {
    if (file_) {
        // Closed before removal, because Windows does not normally delete a file that is still
        // open.
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove(tempPath_, ec);
}

}  // namespace engine
