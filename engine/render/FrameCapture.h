#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/Result.h"
#include "engine/render/FrameEncoder.h"

namespace engine {

class RenderSystem;

// Screen captures kept off the frame: the pixels are read back a frame or more later and the
// PNG is written on the encoder's thread. Poll once a frame; Finish (or the destructor, while
// the renderer still lives) waits for every capture to reach its file.
class FrameCapture {
  public:
    explicit FrameCapture(RenderSystem& renderer, int queueDepth = 3,
                          int compressionLevel = PngWriter::kFastLevel);
    ~FrameCapture();
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    // The screen as the last frame drew it, to be written to `path`; `hook` sees the picture
    // on the encoder's thread first.
    Status Capture(std::string path, FrameEncoder::ImageHook hook = {});
    // Hands reads the GPU has finished to the encoder.
    void Poll();
    void Finish();
    // Failures since the last call (reads and files), one line each.
    std::vector<std::string> TakeErrors();
    FrameEncoder::Stats GetStats() const { return encoder_.GetStats(); }

  private:
    struct Waiting {
        std::uint64_t tag;
        std::string path;
        FrameEncoder::ImageHook hook;
    };
    // Moves one finished read to the encoder; false when none was ready.
    bool Collect(bool wait);

    RenderSystem& renderer_;
    FrameEncoder encoder_;
    std::deque<Waiting> waiting_;
    std::vector<std::string> errors_;
    std::uint64_t next_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
