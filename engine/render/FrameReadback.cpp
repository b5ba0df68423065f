/*
 * Copies framebuffer pixels into GPU-side pixel buffers and maps them later, oldest read first.
 * Start issues the copy into the slot behind the pending ones and places a fence after it; Finish
 * tests or waits on the oldest fence, frees the slot and copies the rows out. The pending_ slots
 * from first_ onwards, wrapping round, are in flight, and buffers are kept for later reads.
 */
#include "engine/render/FrameReadback.h"

#include <cstring>

#include "engine/render/GlErrors.h"

namespace engine {

FrameReadback::~FrameReadback() {
    for (Slot& s : slots_) {
        if (s.fence) glDeleteSync(s.fence);
        if (s.buffer) glDeleteBuffers(1, &s.buffer);
    }
}

void FrameReadback::Abandon() {
    // Names are dropped without GL calls. Kept, they could make the destructor delete unrelated
    // objects that carry the same numbers in a newer context.
    slots_ = {};
    first_ = 0;
    pending_ = 0;
}

Status FrameReadback::Start(GLuint framebuffer, int width, int height, std::uint64_t tag) {
    if (width <= 0 || height <= 0) return Status::Failure("nothing to read: empty screen");
    if (Full()) return Status::Failure("every read-back buffer is busy");
    // With first_ 2 and pending_ 1, (2 + 1) % 3 selects slot 0.
    Slot& s = slots_[static_cast<size_t>((first_ + pending_) % kRing)];
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(width) * height * 4;
    if (s.buffer == 0) glGenBuffers(1, &s.buffer);
    GLint previousRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, s.buffer);
    if (s.capacity < bytes) {
        glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        s.capacity = bytes;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // While a pixel pack buffer is bound the last argument is an offset into it, so the call need
    // not wait for the pixels.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    s.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Without a flush the fence may never be seen by a driver that batches commands.
    glFlush();
    if (!WASP_GL_CHECK("FrameReadback::Start")) {
        if (s.fence) glDeleteSync(s.fence);
        s.fence = nullptr;
        return Status::Failure("reading the screen back raised a GL error");
    }
    s.width = width;
    s.height = height;
    s.tag = tag;
    ++pending_;
    return Status::Success();
}

bool FrameReadback::Finish(Image& out, std::uint64_t& tag, bool wait) {
    if (pending_ == 0) return false;
    Slot& s = slots_[static_cast<size_t>(first_)];
    if (s.fence) {
        const GLuint64 timeout = wait ? GLuint64{5'000'000'000} : 0;  // 5 s in ns
        const GLenum state = glClientWaitSync(s.fence, GL_SYNC_FLUSH_COMMANDS_BIT, timeout);
        if (state == GL_TIMEOUT_EXPIRED && !wait) return false;
        glDeleteSync(s.fence);
        s.fence = nullptr;
    }
    first_ = (first_ + 1) % kRing;
    --pending_;
    tag = s.tag;
    const size_t row = static_cast<size_t>(s.width) * 4;
    const size_t bytes = row * static_cast<size_t>(s.height);
    if (out.Width() != s.width || out.Height() != s.height) out = Image(s.width, s.height);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, s.buffer);
    const void* mapped =
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    bool ok = mapped != nullptr;
    if (ok) {
        // GL hands rows over bottom first.
        const auto* src = static_cast<const std::uint8_t*>(mapped);
        std::uint8_t* dst = out.Pixels().data();
        // For a height of 3, source rows 0, 1 and 2 land in rows 2, 1 and 0.
        for (int y = 0; y < s.height; ++y)
            std::memcpy(dst + row * static_cast<size_t>(s.height - 1 - y),
                        src + row * static_cast<size_t>(y), row);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    WASP_GL_CHECK("FrameReadback::Finish");
    // True with an empty image means the read is over but its pixels are lost; the tag still tells
    // the caller which one it was.
    if (!ok) out = Image();
    return true;
}

}  // namespace engine
