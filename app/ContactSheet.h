#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace app {

// A grid of small copies of the frames a run wrote, for a quick look at the whole ride.
class ContactSheet {
  public:
    static constexpr int kColumns = 6;
    static constexpr int kThumbWidth = 240;

    // Adds a frame (scaled down at once, so the sheet never holds full frames). Safe to call
    // from the frame encoder's thread.
    void Add(const engine::Image& frame);
    size_t Count() const;
    engine::Image Compose() const;

  private:
    mutable std::mutex mutex_;
    std::vector<engine::Image> thumbs_;
};

}  // namespace app
