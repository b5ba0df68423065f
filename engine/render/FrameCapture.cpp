/*
 * Ties each screen read started on the renderer to the path and hook it was requested with, and
 * passes the pixels on to the PNG encoder once they arrive. Capture queues an entry under a fresh
 * tag, Collect matches finished reads to entries by that tag, and Poll and Finish drive Collect.
 * Errors gather here and in the encoder until TakeErrors joins the two lists.
 */
#include "engine/render/FrameCapture.h"

#include "engine/render/RenderSystem.h"

namespace engine {

FrameCapture::FrameCapture(RenderSystem& renderer, int queueDepth, int compressionLevel)
    : renderer_(renderer), encoder_(queueDepth, compressionLevel) {}

FrameCapture::~FrameCapture() { Finish(); }

Status FrameCapture::Capture(std::string path, FrameEncoder::ImageHook hook) {
    // All read-back buffers busy: the oldest read goes to the encoder first, so none is lost.
    if (renderer_.FrameReadsFull()) Collect(true);
    const std::uint64_t tag = ++next_;
    Status started = renderer_.StartFrameRead(tag, width_, height_);
    if (!started)
        return Status::Failure("frame not captured to '" + path + "': " + started.Error());
    waiting_.push_back({tag, std::move(path), std::move(hook)});
    return Status::Success();
}

bool FrameCapture::Collect(bool wait) {
    if (waiting_.empty()) return false;
    Image image = encoder_.Borrow(width_, height_);
    std::uint64_t tag = 0;
    if (!renderer_.FinishFrameRead(image, tag, wait)) {
        if (!wait) return false;
        // The renderer lost its reads (its context went away).
        for (const Waiting& w : waiting_)
            errors_.push_back("frame not captured to '" + w.path + "': the screen went away");
        waiting_.clear();
        return false;
    }
    // Reads finish in the order they started; older waiting entries lost their reads.
    while (!waiting_.empty() && waiting_.front().tag != tag) {
        // With tags 4, 5 and 6 waiting and 5 returned, 4 is reported as lost, 5 goes to the
        // encoder and 6 stays queued.
        errors_.push_back("frame not captured to '" + waiting_.front().path + "'");
        waiting_.pop_front();
    }
    if (waiting_.empty()) return true;
    Waiting w = std::move(waiting_.front());
    waiting_.pop_front();
    if (image.Empty())
        errors_.push_back("frame not captured to '" + w.path + "': the read-back failed");
    else
        encoder_.Submit(std::move(w.path), std::move(image), std::move(w.hook));
    return true;
}

void FrameCapture::Poll() {
    while (Collect(false)) {
    }
}

// The loop ends because a waiting Collect either removes at least one entry or clears the queue.
// The encoder is finished last, since the loop may still submit to it.
void FrameCapture::Finish() {
    while (!waiting_.empty()) Collect(true);
    encoder_.Finish();
}

std::vector<std::string> FrameCapture::TakeErrors() {
    std::vector<std::string> out;
    out.swap(errors_);
    for (std::string& e : encoder_.TakeErrors()) out.push_back(std::move(e));
    return out;
}

}  // namespace engine
