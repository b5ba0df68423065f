#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/ExitReason.h"
#include "app/PlayerOptions.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

struct SDL_KeyboardEvent;

namespace engine {
class FrameCapture;
class Runtime;
class ScriptedInput;
class SdlInputSource;
}  // namespace engine

namespace platform {
class GamepadImu;
class ImuRecorder;
class ManualHeadPose;
}  // namespace platform

namespace app {

class EmbeddedService;
class CountingLogSink;
class ContactSheet;
class ViewerScript;
class RunLogFile;
class SessionRecorder;

// One run of the attraction: sets up the engine and the services, runs the scenes of the build
// from the start scene on, headless or in a window, and writes what the run asked for.
class Player {
  public:
    explicit Player(PlayerOptions options);
    ~Player();

    int Run();

  private:
    // Memory and open files when a ride has come back from its interlude (soak runs).
    struct RideSample {
        int ride = 0;
        double residentMiB = 0;
        double heapMiB = 0;  // live heap bytes
        int openFiles = 0;
    };
    struct SceneVisit {
        std::string name;
        double gameTime;
        double audioSeconds;  // where the scene begins in audio.wav
    };

    engine::Status SetUp();
    engine::Status ConfigureService();
    void OnSceneLoaded(const std::string& name);
    void AfterFrame();
    void SampleResources();
    // Says once when the service cannot be reached, and what happens to the usage events.
    void WatchService();
    void ApplyViewer(float dt);
    void CaptureFrame();
    void WriteOutputs(ExitReason::Kind reason);
    // A progress line: on stdout with the game time, and in engine.log.
    void Progress(const std::string& text);
    // Esc closes an open menu first; with none open it ends the run.
    void HandleEscape();
    // Shows or hides the frame-rate read-out and the console (F3 in the window).
    void ToggleDiagnostics();
    // F12: the frame as shown, into the output folder's screenshots/.
    void Screenshot();
    // Window keys people expect of a desktop program: full screen, sound, re-centring.
    void WindowKey(const SDL_KeyboardEvent& key);
    void SetVolume(float volume, bool muted);
    void Recentre();
    // Says when the viewer script was recorded with settings this run does not share.
    void CompareRecordedSettings();
    // A recorded session's script: the service's answers come at the frames they came then.
    void PaceReplies();
    // Refuses an --out folder holding files the player did not write; empties earlier frames.
    engine::Status PrepareOutFolder();
    void PrintEnd(ExitReason::Kind reason, const std::string& why);
    void LogCaptureErrors();
    // The frame loop of both modes; a window measures its step after handling its events.
    int RunLoop();
    double PollWindow(std::chrono::steady_clock::time_point& last);

    PlayerOptions options_;
    bool window_ = false;
    std::string dataDir_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::shared_ptr<CountingLogSink> log_;
    std::shared_ptr<RunLogFile> logFile_;
    std::unique_ptr<EmbeddedService> embedded_;
    std::unique_ptr<ContactSheet> sheet_;
    std::unique_ptr<engine::FrameCapture> capture_;  // after the sheet its encoder feeds
    std::unique_ptr<ViewerScript> script_;
    std::shared_ptr<platform::ManualHeadPose> pose_;
    std::shared_ptr<platform::ImuRecorder> recorder_;  // --record-imu
    std::shared_ptr<platform::GamepadImu> gamepad_;    // --head gamepad
    std::shared_ptr<engine::ScriptedInput> scripted_;  // headless
    std::shared_ptr<engine::SdlInputSource> sdl_;      // window
    std::shared_ptr<SessionRecorder> session_;         // --record

    std::vector<SceneVisit> scenes_;
    std::vector<RideSample> rideSamples_;
    int ridesDone_ = 0;
    bool rideSeen_ = false;
    bool interludeSeen_ = false;
    int stagesStarted_ = 0;
    int stagesEnded_ = 0;
    bool stageRunning_ = false;
    int stageInRide_ = 0;
    int framesWritten_ = 0;
    double nextFrameAt_ = 0.0;
    long frames_ = 0;
    std::vector<float> frameMs_;  // wall time of each frame's step, for the summary
    double wallSeconds_ = 0.0;
    bool quitAsked_ = false;
    // Why the run stopped early, when it did (closed window, Esc, a script's key).
    std::string quitBy_;
    engine::Ref<engine::SceneObject> diagnostics_;
    bool autopilot_ = false;  // the viewer script handed the head to the autopilot
    std::string lookAt_;      // the viewer script's object to keep looking at
    const void* watchedService_ = nullptr;
    bool serviceAway_ = false;  // said once that the service cannot be reached
    bool paused_ = false;       // the window lost the focus
    bool resizedWhileRecording_ = false;
    bool inputInWindowSaid_ = false;
    float volume_ = 1.0f;
    bool muted_ = false;
};

}  // namespace app
