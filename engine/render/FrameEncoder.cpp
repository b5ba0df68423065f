/*
 * Passes PNG jobs through a bounded queue from the submitting side to one worker thread. Work
 * takes the oldest job, runs its hook and writes the file with the lock released, then offers the
 * image to the pool that Borrow draws from. One mutex guards the queue, pool, errors, statistics
 * and flags, and one condition variable signals changes of the queue and the flags.
 */
#include "engine/render/FrameEncoder.h"

#include <algorithm>
#include <chrono>

namespace engine {

// A depth below 1 is raised to 1: with 0, the test for room in Submit could not become true and
// the caller would wait for ever.
FrameEncoder::FrameEncoder(int queueDepth, int compressionLevel)
    : depth_(static_cast<size_t>(std::max(1, queueDepth))), level_(compressionLevel) {
    worker_ = std::thread([this] { Work(); });
}

FrameEncoder::~FrameEncoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The worker drains the queue before it leaves: nothing submitted is lost at exit.
    if (worker_.joinable()) worker_.join();
}

Image FrameEncoder::Borrow(int width, int height) {
    std::lock_guard lock(mutex_);
    for (auto it = pool_.begin(); it != pool_.end(); ++it)
        if (it->Width() == width && it->Height() == height) {
            Image image = std::move(*it);
            pool_.erase(it);
            return image;
        }
    return Image(width, height);
}

void FrameEncoder::Submit(std::string path, Image image, ImageHook hook) {
    std::unique_lock lock(mutex_);
    if (queue_.size() >= depth_) {
        const auto start = std::chrono::steady_clock::now();
        ++stats_.queueFullWaits;
        changed_.wait(lock, [this] { return queue_.size() < depth_; });
        stats_.waitSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    queue_.push_back({std::move(path), std::move(image), std::move(hook)});
    lock.unlock();
    // The worker, Submit and Finish wait on the same variable for different conditions, so waking
    // just one thread might pick one that cannot go on.
    changed_.notify_all();
}

void FrameEncoder::Finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::vector<std::string> FrameEncoder::TakeErrors() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.swap(errors_);
    return out;
}

FrameEncoder::Stats FrameEncoder::GetStats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

void FrameEncoder::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and everything is written
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // Set under the same lock as the pop, so Finish cannot see an empty queue and return while
        // this job is still unwritten.
        busy_ = true;
        lock.unlock();
        changed_.notify_all();  // room in the queue
        if (job.hook) job.hook(job.image);
        Status status = PngWriter::Write(job.path, job.image, level_);
        lock.lock();
        busy_ = false;
        if (status) {
            ++stats_.written;
        } else {
            ++stats_.failed;
            errors_.push_back(status.Error());
        }
        // Two frames of the current size are enough to keep a steady capture allocation-free.
        if (pool_.size() < 2) pool_.push_back(std::move(job.image));
        changed_.notify_all();
    }
}

}  // namespace engine
