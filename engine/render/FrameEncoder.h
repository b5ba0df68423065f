#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PngWriter.h"

namespace engine {

// Writes PNG files on a thread of its own. The caller waits only when `queueDepth` frames are
// already waiting; every submitted frame is written (or its failure reported) before Finish
// or the destructor returns. Images come back to a pool, so a steady capture reuses them.
class FrameEncoder {
  public:
    // Runs on the encoder's thread before the file is written (e.g. to make a thumbnail).
    using ImageHook = std::function<void(const Image&)>;

    struct Stats {
        int written = 0;
        int failed = 0;
        int queueFullWaits = 0;  // times Submit had to wait for room
        double waitSeconds = 0;  // total time Submit waited
    };

    explicit FrameEncoder(int queueDepth = 3, int compressionLevel = PngWriter::kFastLevel);
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    // An image of that size for the next frame, from the pool when one is free.
    Image Borrow(int width, int height);
    void Submit(std::string path, Image image, ImageHook hook = {});
    // Waits until every submitted frame is written.
    void Finish();
    // Failures since the last call, one line each.
    std::vector<std::string> TakeErrors();
    Stats GetStats() const;

  private:
    struct Job {
        std::string path;
        Image image;
        ImageHook hook;
    };
    void Work();

    const size_t depth_;
    const int level_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::vector<Image> pool_;
    std::vector<std::string> errors_;
    Stats stats_;
    bool busy_ = false;  // a job is being written
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
