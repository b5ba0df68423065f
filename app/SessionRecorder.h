#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "app/ViewerScript.h"
#include "engine/input/InputFrame.h"
#include "engine/input/InputSource.h"

namespace app {

// Writes a window session as a viewer script counted in frames: every change of the raw input
// the window's source reports (keys, mouse, fingers, typed text, sticks), the hand-turned head
// and re-centring, each at the frame it took effect, and the frame each answer of the service
// reached the game at (answers come when the network has them). A headless run of that script
// with the same settings feeds the engine the same input and answers at the same frames, so it
// draws the same pictures. Steps are written as they happen, so a session that ends badly keeps
// them.
class SessionRecorder : public engine::InputSource {
  public:
    SessionRecorder(std::shared_ptr<engine::InputSource> inner, std::string path,
                    ViewerScript::Recorded settings);
    ~SessionRecorder() override;

    engine::Status Open();
    void Sample(const engine::InputSampleContext& context, engine::InputFrame& out) override;
    // Before each frame: its number and the game time on screen while the person acted.
    void BeginFrame(int64_t frame, double shownTime);
    // The head the frame will use, in degrees; written when it changed.
    void Head(float yaw, float pitch);
    void Recentre();
    // The service's answer to request `id` (counted from 1) reached the game this frame.
    void Reply(uint64_t id);
    // Ends the script; a failure when the file could not be written whole.
    engine::Status Close();

    long long Steps() const { return steps_; }
    const std::string& Path() const { return path_; }

  private:
    void Write(int64_t frame, const std::string& body);

    std::shared_ptr<engine::InputSource> inner_;
    std::string path_;
    ViewerScript::Recorded settings_;
    int64_t frame_ = 1;
    double shownTime_ = 0;
    std::ofstream out_;
    engine::InputFrame last_;
    bool headKnown_ = false;
    float yaw_ = 0, pitch_ = 0;
    long long steps_ = 0;
    bool closed_ = false;
};

}  // namespace app
