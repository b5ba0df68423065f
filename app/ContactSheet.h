#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace app {

// A grid of small copies of the frames a run wrote, each labelled (game time and scene), for a
// quick look at the whole ride.
class ContactSheet {
  public:
    static constexpr int kColumns = 6;
    static constexpr int kThumbWidth = 240;
    static constexpr int kLabelHeight = 18;

    // Adds a frame (scaled down at once, so the sheet never holds full frames) with the line
    // shown under it. Safe to call from the frame encoder's thread.
    void Add(const engine::Image& frame, std::string label = {});
    size_t Count() const;
    engine::Image Compose() const;

  private:
    mutable std::mutex mutex_;
    std::vector<engine::Image> thumbs_;
    std::vector<std::string> labels_;
};

}  // namespace app
