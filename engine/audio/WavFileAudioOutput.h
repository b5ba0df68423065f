#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"

namespace engine {

// Records the mix as a 16-bit stereo 48 kHz WAV file. The file appears at its path only
// when Close succeeds; until then it is written beside it under a temporary name.
class WavFileAudioOutput : public AudioOutput {
  public:
    WavFileAudioOutput() = default;
    WavFileAudioOutput(const WavFileAudioOutput&) = delete;
    WavFileAudioOutput& operator=(const WavFileAudioOutput&) = delete;
    ~WavFileAudioOutput() override;

    Status Open(const std::string& path);
    void Write(const float* interleavedStereo, std::size_t frames) override;
    Status Close() override;

    bool IsOpen() const { return file_ != nullptr; }
    std::uint64_t FramesWritten() const { return framesWritten_; }

  private:
    void Discard();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string tempPath_;
    std::uint64_t framesWritten_ = 0;
    std::uint64_t dataBytes_ = 0;
    std::string failure_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace engine
