#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <cstdint>

#include "engine/core/Result.h"
#include "engine/render/Image.h"

namespace engine {

// Reads framebuffers back through a small ring of pixel buffers, so a frame is copied out
// when the GPU has finished it (a frame or more later) instead of the frame stalling on it.
// Needs the GL context current for every call, the destructor included.
class FrameReadback {
  public:
    static constexpr int kRing = 3;

    FrameReadback() = default;
    ~FrameReadback();
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;

    // Starts copying the framebuffer's pixels; `tag` comes back with them. With every buffer
    // busy the oldest read is not dropped: Start fails and the caller finishes one first.
    Status Start(GLuint framebuffer, int width, int height, std::uint64_t tag);
    // The oldest read into `out` (top row first; its storage is reused when the size fits).
    // Without `wait` only a read the GPU has finished is taken; false when none is.
    bool Finish(Image& out, std::uint64_t& tag, bool wait);
    int Pending() const { return pending_; }
    bool Full() const { return pending_ == kRing; }
    // Forgets buffers and reads (the context they lived in is gone).
    void Abandon();

  private:
    struct Slot {
        GLuint buffer = 0;
        GLsizeiptr capacity = 0;
        GLsync fence = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t tag = 0;
    };
    std::array<Slot, kRing> slots_{};
    int first_ = 0;  // oldest pending read
    int pending_ = 0;
};

}  // namespace engine
