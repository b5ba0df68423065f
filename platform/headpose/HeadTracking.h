#pragma once

#include <memory>
#include <vector>

#include "platform/headpose/HeadPoseSource.h"

namespace platform {

// The run's head sensor as the plugin stand-in sees it: which source drives it, whether the
// plugin was started, and the matrix it hands out.
class HeadTracking {
  public:
    HeadTracking();

    void SetSource(std::shared_ptr<HeadPoseSource> source) { source_ = std::move(source); }
    HeadPoseSource& Source() { return *source_; }

    void NoteConstructed() { ++constructed_; }
    void Activate() { active_ = true; }
    bool Active() const { return active_; }
    int ConstructedCount() const { return constructed_; }

    // The orientation as the plugin reports it: 16 floats, element 4*r + c in row r, column c,
    // in the plugin's right-handed frame (z negated against the engine's).
    std::vector<float> HeadMatrix(double timeSeconds);
    static std::vector<float> PluginMatrix(const glm::quat& engineRotation);

    // Tests: the plugin's constructor fails.
    bool failConstruction = false;

  private:
    std::shared_ptr<HeadPoseSource> source_;
    int constructed_ = 0;
    bool active_ = false;
};

}  // namespace platform
