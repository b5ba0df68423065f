/*
 * Runs the whole program from options to exit code. Run calls SetUp, which checks the options and
 * builds the runtime with its log sinks, service, head source and input; Run then loads the first
 * scene and enters RunLoop. Each turn of the loop polls the window, steers the head, steps the
 * runtime and does the bookkeeping after the frame, while scene loads call back into
 * OnSceneLoaded, which counts rides. Several of these can end the run by setting quitAsked_, with
 * quitBy_ naming who asked, and RunLoop then closes the recorders and writes the outputs.
 */
#include "app/Player.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/Autopilot.h"
#include "app/ConsoleLogSink.h"
#include "app/ContactSheet.h"
#include "app/CountingLogSink.h"
#include "app/EmbeddedService.h"
#include "app/JsonFile.h"
#include "app/PhoneInputSource.h"
#include "app/RegisterAllTypes.h"
#include "app/RunLogFile.h"
#include "app/SessionRecorder.h"
#include "app/ViewerScript.h"
#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/canvas/EventHandlers.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/PointerEventData.h"
#include "engine/core/Application.h"
#include "engine/core/CaptureLogSink.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/SdlInputSource.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "events/UploadTally.h"
#include "platform/PlatformModule.h"
#include "platform/headpose/GamepadImu.h"
#include "platform/headpose/HeadTracking.h"
#include "platform/headpose/ImuRecorder.h"
#include "platform/headpose/ImuTrace.h"
#include "platform/headpose/ManualHeadPose.h"
#include "platform/headpose/TraceImu.h"
#include "platform/headpose/UdpImu.h"
#include "ride/ControllCamera.h"
#include "service/ServiceHost.h"
#include "service/ServiceSettings.h"
#include "service/ZelkorAPI.h"
#include "ui/UiSettings.h"
#include "ui/ZKUIBase.h"
#include "vr/JoystickSetup.h"
#include "vr/VRCamera.h"
#include "vr/ZelkorController.h"
#include "vr/ZelkorInput.h"

namespace app {

namespace fs = std::filesystem;
using engine::Status;

namespace {

constexpr const char* kRideScene = "party";
constexpr const char* kInterludeScene = "interlude";
constexpr const char* kDiagnosticsResource = "Diagnostics";
// The service layer's lines the summary counts.
constexpr const char* kEventLine = "ZelkorAPIEvents:Event type: ";

std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/waspparty";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/waspparty";
    return ".waspparty";
}

std::string SecondsText(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", s);
    return text;
}

// Batch files and the events in them under the cache folder.
std::pair<int, int> WaitingEvents(const std::string& cache) {
    int files = 0, events = 0;
    std::error_code ec;
    // A missing folder sets ec and gives 0 and 0. The error-code forms keep a file that vanishes
    // during the walk from throwing.
    for (auto it = fs::directory_iterator(cache, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        // Parsing without exceptions yields a discarded value for broken text; that is no array,
        // so such a file is not counted.
        const auto doc = nlohmann::json::parse(in, nullptr, false);
        if (!doc.is_array()) continue;
        ++files;
        events += static_cast<int>(doc.size());
    }
    return {files, events};
}

// Assets of an installed player: <prefix>/share/waspparty/assets beside <prefix>/bin.
std::string InstalledAssets() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // An executable in /usr/bin leads to /usr/share/waspparty/assets; build.json must be there, or
    // the result is empty.
    const fs::path assets = exe.parent_path().parent_path() / "share" / "waspparty" / "assets";
    return fs::exists(assets / "build.json", ec) ? assets.string() : std::string();
}

// Tells only that a display is named; opening the window can still fail, which is what the
// headless fallback setting in SetUp is for.
bool DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// A click on the named control, delivered as the pointer would: to each click handler on it.
void PressControl(engine::Runtime& rt, const std::string& name) {
    engine::SceneObject* o = rt.FindObject(name);
    // The control may carry several handlers, and each gets its own event. A name that is not
    // found and a control without a handler end in the same warning.
    bool handled = false;
    if (o)
        for (const auto& c : o->Components())
            if (auto* handler = dynamic_cast<engine::IPointerClickHandler*>(c.get())) {
                engine::PointerEventData click(engine::EventSystem::current(rt));
                click.pointerPress = engine::Ref<engine::SceneObject>(o);
                handler->OnPointerClick(click);
                handled = true;
            }
    if (!handled) rt.GetLog().Warning("viewer script: no active control named " + name);
}

void TypeInto(engine::Runtime& rt, const std::string& name, const std::string& text) {
    engine::SceneObject* o = rt.FindObject(name);
    auto* field = o ? o->GetComponent<engine::InputField>() : nullptr;
    if (!field) {
        rt.GetLog().Warning("viewer script: no active input field named " + name);
        return;
    }
    field->TypeText(text);
}

}  // namespace

Player::Player(PlayerOptions options) : options_(std::move(options)) {}

Player::~Player() {
    capture_.reset();  // writes what is still queued while the renderer lives
    // The runtime goes before the embedded server, so its service layer does not lose the server
    // while it still exists.
    runtime_.reset();
    if (embedded_) embedded_->Stop();
}

// A configured service with an unreadable secret file stops the start. The embedded one is an
// extra: if it cannot start, that is a warning and the result is still success.
Status Player::ConfigureService() {
    service::ServiceSettings& s = runtime_->ClassState<service::ServiceSettings>();
    if (options_.ServiceConfigured()) {
        s.serviceUrl = service::ServiceSettings::NormalizeServiceUrl(options_.serviceUrl);
        s.clientId = options_.clientId;
        engine::Result<std::string> secret =
            service::ServiceSettings::ReadSecretFile(options_.clientSecretFile);
        if (!secret) return secret.AsStatus();
        s.clientSecret = secret.TakeValue();
        s.http.caBundlePath = options_.caFile;
        return {};
    }
    embedded_ = std::make_unique<EmbeddedService>();
    const std::string translations =
        (fs::path(runtime_->Assets().Root()) / "devservice" / "translations").string();
    std::vector<std::string> repairs;
    const Status started = embedded_->Start(dataDir_, translations, s, &repairs);
    for (const auto& line : repairs) runtime_->GetLog().Warning(line + "; the ride goes on");
    if (!started) {
        // Rides need no service: the events wait in Cache/ for a run that has one.
        runtime_->GetLog().Warning(started.Error() + "; the ride goes on without a service");
        // SetUp tests embedded_ to choose the registration page, so it must be empty when no
        // server runs.
        embedded_.reset();
        return {};
    }
    runtime_->GetLog().Info("embedded service at " + embedded_->BaseUrl());
    Progress("local service at " + embedded_->BaseUrl());
    return {};
}

// The order matters: the log sinks exist before the engine is created, the types are registered
// and the service configured before the first scene, and the scene listener is added before the
// build list is loaded. A failure returns at once, and Run turns it into the usage exit code.
Status Player::SetUp() {
    // Everything the options name is checked before anything starts.
    if (Status checked = options_.CheckFiles(); !checked) return checked;
    if (options_.mode == PlayerOptions::Mode::kWindow && !DisplayAvailable()) {
        return Status::Failure(
            "--window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set; "
            "use --headless to run without one");
    }
    // For now this is the wish; after the engine is made it is set again from the backend that
    // really came up, and the input and head choices below depend on that second value.
    window_ = options_.mode == PlayerOptions::Mode::kWindow ||
              (options_.mode == PlayerOptions::Mode::kAuto && DisplayAvailable());
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    if (ec)
        return Status::Failure("cannot create the data directory " + dataDir_ + ": " +
                               ec.message());
    engine::RuntimeOptions ro;
    ro.assetsDir = options_.assetsDir;
    // The folder beside the executable is tried only when neither the option nor WASP_ASSETS names
    // one.
    if (ro.assetsDir.empty() && !std::getenv("WASP_ASSETS")) ro.assetsDir = InstalledAssets();
    ro.dataDir = dataDir_;
    ro.systemLanguage = options_.language;
    ro.fixedRawStep = static_cast<float>(options_.fixedStep);
    ro.screenWidth = options_.width;
    ro.screenHeight = options_.height;
    ro.screenDpi = options_.dpi;
    // The player keeps the log itself: the console shortened, the file whole and stamped.
    ro.logToStderr = false;
    std::string logPath;
    if (!options_.outDir.empty()) {
        if (Status prepared = PrepareOutFolder(); !prepared) return prepared;
        fs::create_directories(fs::path(options_.outDir) / "frames", ec);
        if (ec)
            return Status::Failure("cannot create the output folder " + options_.outDir + ": " +
                                   ec.message());
        logPath = (fs::path(options_.outDir) / "engine.log").string();
    }
    // The sinks go in before the backends start, so a window that cannot open is in the log.
    engine::Backends backends;
    if (!logPath.empty()) {
        logFile_ = std::make_shared<RunLogFile>(logPath, [this] {
            if (!runtime_) return RunLogFile::Stamp{};  // while the run is being built
            const auto& t = runtime_->GetTime();
            return RunLogFile::Stamp{t.time, static_cast<long>(t.frameCount)};
        });
        if (!logFile_->IsOpen()) return Status::Failure("cannot write " + logPath);
        backends.logSinks.push_back(logFile_);
    }
    // With a log file the console keeps to what needs a reader's eye.
    backends.logSinks.push_back(std::make_shared<ConsoleLogSink>(
        logPath, logPath.empty() ? engine::LogLevel::Info : engine::LogLevel::Warning));
    // The fragment given here must be the very text WriteOutputs asks Count for, or the summary
    // reports 0 events.
    log_ = std::make_shared<CountingLogSink>(std::vector<std::string>{kEventLine});
    backends.logSinks.push_back(log_);

    backends.render =
        window_ ? engine::Backends::Render::kWindow : engine::Backends::Render::kHeadless;
    backends.width = options_.width;
    backends.height = options_.height;
    backends.window.width = options_.width;
    backends.window.height = options_.height;
    backends.window.title = "Wasp Party";
    backends.windowFallsBackToHeadless = options_.mode != PlayerOptions::Mode::kWindow;
    if (!options_.outDir.empty()) {
        backends.audio = engine::Backends::Audio::kWavFile;
        backends.wavPath = (fs::path(options_.outDir) / "audio.wav").string();
    } else if (window_) {
        backends.audio = engine::Backends::Audio::kDevice;
    }
    auto run =
        engine::Engine::CreateRun(ro, backends, {std::make_shared<platform::PlatformModule>()});
    if (!run) {
        if (backends.render == engine::Backends::Render::kWindow)
            return Status::Failure(run.Error() + " (try --headless)");
        return run.AsStatus();
    }
    runtime_ = run.TakeValue();
    engine::Runtime& rt = *runtime_;
    rt.GetRandom().Seed(options_.seed);

    app::RegisterAllTypes(rt.Types());

    if (Status configured = ConfigureService(); !configured) return configured;
    // Installation settings: those shipped with the assets, the local service's own
    // registration page when it is the service in use, then the config file's.
    ui::UiSettings& uiSettings = rt.ClassState<ui::UiSettings>();
    const fs::path shipped = fs::path(rt.Assets().Root()) / "installation.json";
    if (fs::exists(shipped, ec)) {
        const auto doc = JsonFile::Read(shipped.string(), "the installation settings");
        if (!doc) return doc.AsStatus();
        if (const engine::Status read = ui::UiSettings::Read(*doc, uiSettings); !read)
            return read.WithContext(shipped.string());
    }
    if (embedded_) uiSettings.registerUrl = embedded_->BaseUrl() + "/register";
    if (!options_.configText.empty()) {
        const auto config = nlohmann::json::parse(options_.configText, nullptr, false);
        if (const engine::Status read =
                ui::UiSettings::Read(config, rt.ClassState<ui::UiSettings>());
            !read)
            return read.WithContext("the config file");
    }

    window_ = rt.Get<engine::RenderSystem>().Backend() == engine::RenderBackend::kWindow;
    rt.Get<engine::RenderSettings>().multisamples = options_.multisample;
    rt.Get<engine::RenderSettings>().shadows = options_.shadows;
    rt.Get<engine::RenderSettings>().normalMaps = options_.normalMaps;

    // The manual pose is the fallback head. pose_ keeps pointing at it even when a trace, the
    // network or a controller replaces it as the source, so the viewer's steering still has
    // something to write to but no longer moves the tracked head.
    auto pose = std::make_shared<platform::ManualHeadPose>();
    pose_ = pose;
    std::shared_ptr<platform::HeadPoseSource> head = pose;
    if (!options_.imuTrace.empty()) {
        auto trace = platform::ImuTrace::Load(options_.imuTrace);
        if (!trace) return trace.AsStatus();
        auto replay = std::make_shared<platform::TraceImu>(std::move(*trace));
        rt.GetLog().Info("head: replaying " + options_.imuTrace + " (" +
                         std::to_string(replay->DurationSeconds()) + " s)");
        head = replay;
    } else if (options_.imuUdpPort > 0) {
        auto udp = std::make_shared<platform::UdpImu>();
        if (const engine::Status open = udp->Open(options_.imuUdpPort); !open) return open;
        engine::Runtime* r = &rt;
        udp->report = [r](const std::string& line) { r->GetLog().Info(line); };
        rt.GetLog().Info("head: phone sensors on UDP port " + std::to_string(udp->Port()));
        head = udp;
    } else if (options_.headGamepad) {
        gamepad_ = std::make_shared<platform::GamepadImu>();
        if (!window_)
            rt.GetLog().Warning(
                "head: a game controller is only read in the window; the head "
                "stays still");
        head = gamepad_;
    }
    if (!options_.recordImu.empty()) {
        // The recorder wraps whichever source was chosen and takes its place, so it must be put in
        // after the choice and before SetSource.
        recorder_ = std::make_shared<platform::ImuRecorder>(head, options_.recordImu);
        if (const engine::Status open = recorder_->Open(); !open) return open;
        head = recorder_;
    }
    rt.Get<platform::HeadTracking>().SetSource(head);
    std::shared_ptr<engine::InputSource> inner;
    if (window_) {
        auto sdl = std::make_shared<engine::SdlInputSource>();
        if (gamepad_) {
            // Held weakly so the input callback does not keep the controller's sensor object
            // alive. Times arrive in microseconds and are passed on in seconds: 2500000 becomes
            // 2.5.
            std::weak_ptr<platform::GamepadImu> pad = gamepad_;
            sdl->controllerMotion = [pad](bool gyro, uint64_t us, const float* v) {
                auto p = pad.lock();
                if (!p) return;
                if (gyro)
                    p->AddGyro(double(us) * 1e-6, {v[0], v[1], v[2]});
                else
                    p->AddAccelerometer(double(us) * 1e-6, {v[0], v[1], v[2]});
            };
        }
        if (const engine::Status opened = sdl->OpenDevices(); !opened)
            rt.GetLog().Warning("input devices: " + opened.Error());
        inner = sdl;
        // PollWindow feeds SDL events to this object directly, even when the session recorder or
        // the phone wraps it for sampling.
        sdl_ = sdl;
        if (!options_.record.empty()) {
            ViewerScript::Recorded settings;
            settings.seed = options_.seed;
            settings.fixedStep = options_.fixedStep;
            settings.width = rt.GetScreen().width;
            settings.height = rt.GetScreen().height;
            settings.noGyro = options_.noGyro;
            settings.language = options_.language;
            session_ = std::make_shared<SessionRecorder>(sdl, options_.record, settings);
            if (Status opened = session_->Open(); !opened) return opened;
            // The recorder sits between SDL and the phone wrapper, so the phone's simulated
            // sensors are not part of what passes through it.
            inner = session_;
            platform::HttpClient::Pacing pacing;
            std::weak_ptr<SessionRecorder> recorder = session_;
            // Notes in the session when each reply reached the game, which is what PaceReplies
            // schedules by in a replay.
            pacing.delivered = [recorder](platform::HttpRequestId id) {
                if (auto r = recorder.lock()) r->Reply(id);
            };
            service::ServiceHost::Of(rt).Http().SetPacing(std::move(pacing));
            Progress("recording the session into " + options_.record);
        }
    } else if (!options_.record.empty()) {
        return Status::Failure(
            "--record writes a window session, and this run has no window (no display)");
    } else {
        auto scripted = std::make_shared<engine::ScriptedInput>();
        inner = scripted;
        scripted_ = scripted;
    }
    // The outermost layer: the runtime samples the phone, and the phone samples inner. The head
    // function reads whichever source was set, at real time, and is used when the phone has no
    // gyroscope and no sensor reading.
    auto phone =
        std::make_shared<PhoneInputSource>(inner, !options_.noGyro, options_.gamepad, [&rt] {
            return rt.Get<platform::HeadTracking>().Source().Orientation(
                rt.GetTime().realtimeSinceStartup);
        });
    // Only a source other than the bare manual pose is asked for sensor readings, on the same
    // clock as the head function.
    if (head != pose) {
        engine::Runtime* r = &rt;
        phone->SetHeadSensors(head, [r] { return r->GetTime().realtimeSinceStartup; });
    }
    rt.Get<engine::Input>().SetSource(phone);

    // Replies are paced only headless. In a window they arrive as they come, and the script's
    // recorded input is not replayed there either.
    if (options_.viewer != "autopilot") {
        auto script = ViewerScript::Load(options_.viewer);
        if (!script) return script.AsStatus();
        script_ = std::make_unique<ViewerScript>(std::move(*script));
        CompareRecordedSettings();
        if (!window_) PaceReplies();
    }
    // AfterFrame captures only while this exists, so without an output folder no frames are taken.
    if (!options_.outDir.empty()) sheet_ = std::make_unique<ContactSheet>();

    rt.Scenes().AddLoadedListener([this](const std::string& name) { OnSceneLoaded(name); });
    if (const engine::Status built = rt.Scenes().LoadBuildList(); !built) return built;
    if (rt.Scenes().SceneCountInBuild() == 0)
        return Status::Failure("the build list names no scenes");
    return {};
}

// A ride counts as done when the ride scene loads again after an interlude. For party, interlude,
// party, first rideSeen_ is set, then interludeSeen_, and then ridesDone_ becomes 1; an interlude
// before the first ride counts for nothing. When enough are done quitAsked_ is set without
// quitBy_, which RunLoop reads as completed.
void Player::OnSceneLoaded(const std::string& name) {
    // scenes_ is still empty only at the first load, so the panel is opened once; calling again
    // would close it.
    if (options_.diagnostics && scenes_.empty()) ToggleDiagnostics();
    const double t = runtime_->GetTime().time;
    // The mix runs on real time, so slow motion leaves the two clocks apart.
    const double audio =
        static_cast<double>(runtime_->Get<engine::AudioSystem>().Mixer().FramesAdvanced()) /
        engine::AudioMixer::kOutputRateHz;
    scenes_.push_back({name, t, audio});
    Progress("scene " + name);
    WatchService();
    if (name == kInterludeScene && rideSeen_) interludeSeen_ = true;
    if (name == kRideScene) {
        if (interludeSeen_) {
            ++ridesDone_;
            interludeSeen_ = false;
            SampleResources();
            Progress("ride " + std::to_string(ridesDone_) + " of " +
                     std::to_string(options_.rides) + " done");
            if (ridesDone_ >= options_.rides) quitAsked_ = true;
        }
        rideSeen_ = true;
        // Reset so the new ride's stage 1 is not taken for a restart of the last one.
        stageInRide_ = 0;
    }
}

// Called at each scene load, because the service object may appear, or be replaced, with a scene.
// Remembering the instance keeps one from getting two subscriptions in a row, and a new one gets
// its own.
void Player::WatchService() {
    service::ZelkorAPI* api = service::ZelkorAPI::Instance();
    if (!api || api == watchedService_) return;
    watchedService_ = api;
    // Only changes are told: serviceAway_ stops a repeated failed check from warning again, and
    // the first good check after it says that the events go. The waiting files are counted once,
    // when the service is first found away.
    api->NetworkStatusChecked.Subscribe([this](service::ZelkorAPI&) {
        if (service::ZelkorAPI::NetworkAvailable()) {
            if (serviceAway_) Progress("the service answers again; waiting usage events go now");
            serviceAway_ = false;
            return;
        }
        if (serviceAway_) return;
        serviceAway_ = true;
        const std::string cache = (fs::path(dataDir_) / "Cache").string();
        const auto [files, events] = WaitingEvents(cache);
        runtime_->GetLog().Warning(
            "the service at " + runtime_->ClassState<service::ServiceSettings>().serviceUrl +
            " cannot be reached: usage events are kept on disk in " + cache + " (" +
            std::to_string(events) + " waiting in " + std::to_string(files) +
            (files == 1 ? " file" : " files") +
            ", this run's to follow) and go when it answers; the ride goes on");
    });
}

void Player::SampleResources() {
    RideSample sample;
    sample.ride = ridesDone_;
    // Sampled once the software renderer is done with the frames drawn so far. Its worker
    // threads may still hold some 35 MiB of scene memory by the machine's load (the soak runs
    // draw on this thread for that). The resident size is read after free memory went back.
    if (runtime_->Get<engine::RenderSystem>().HasGpu()) glFinish();
    const struct mallinfo2 heap = mallinfo2();
    // Heap in use is read before malloc_trim and the resident size after it, so pages the
    // allocator merely held on to need not count as resident.
    sample.heapMiB = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // statm counts pages: 51200 resident pages of 4096 bytes give 51200 * 4 / 1024 = 200 MiB. A
    // failed read leaves the sample's default.
    if (statm >> pages >> resident)
        sample.residentMiB = resident * (sysconf(_SC_PAGESIZE) / 1024.0) / 1024.0;
    std::error_code ec;
    // The walk sees its own descriptor and the statm stream still open above, so the figure is
    // slightly high, by the same amount in each sample.
    for (auto it = fs::directory_iterator("/proc/self/fd", ec);
         !ec && it != fs::directory_iterator(); it.increment(ec))
        ++sample.openFiles;
    rideSamples_.push_back(sample);
}

// Turns the viewer's wishes into head pose and input for the frame about to run, so it must be
// called before Step. Without a script the autopilot steers headless and a person steers in the
// window. With one, due steps change autopilot_ and lookAt_, which then keep steering on later
// frames until another step changes them.
void Player::ApplyViewer(float dt) {
    engine::Runtime& rt = *runtime_;
    auto& pose = *pose_;
    if (!script_) {
        if (!window_) Autopilot().Step(rt, pose, dt);
        return;
    }
    engine::ScriptedInput* scripted = scripted_.get();
    const auto ready = [&rt](const ViewerScript::Step& s) {
        return (s.when.empty() || rt.FindObject(s.when)) &&
               (s.whenGone.empty() || !rt.FindObject(s.whenGone));
    };
    const int64_t frame = rt.GetTime().frameCount + 1;  // the frame about to run
    for (const ViewerScript::Step* step : script_->TakeDue(rt.GetTime().time, ready, frame)) {
        // Autopilot, lookAt and a fixed angle exclude each other. An autopilot entry clears
        // lookAt_, an angle or lookAt switches the autopilot off, and lookAt_ is assigned last, so
        // a step with both an angle and a target starts from the angle and turns to the target.
        if (step->autopilot) {
            autopilot_ = *step->autopilot;
            lookAt_.clear();
        }
        if (step->yaw || step->pitch || !step->lookAt.empty()) autopilot_ = false;
        if (step->yaw || step->pitch) {
            lookAt_.clear();
            pose.SetYawPitchRoll(step->yaw.value_or(pose.Yaw()),
                                 step->pitch.value_or(pose.Pitch()));
        }
        if (!step->lookAt.empty()) lookAt_ = step->lookAt;
        if (scripted && step->tap) {
            const auto& s = rt.GetScreen();
            scripted->Tap(rt.GetTime().frameCount + 1, {s.width / 2.0f, s.height / 2.0f});
        }
        if (scripted && step->tapAt) {
            // Input points count from the bottom-left corner.
            const auto& s = rt.GetScreen();
            const auto [x, y] = *step->tapAt;
            // The script's y is a fraction from the top: 0.25 on a 720-pixel screen gives 0.75 *
            // 720 = 540 from the bottom.
            scripted->Tap(rt.GetTime().frameCount + 1, {x * static_cast<float>(s.width),
                                                        (1.0f - y) * static_cast<float>(s.height)});
        }
        if (!step->input.empty()) {
            if (scripted) {
                auto entry = nlohmann::json::parse(step->input);
                // The entry is stamped with the coming frame, so it belongs to that frame whatever
                // number it carried before.
                entry["frame"] = frame;
                const nlohmann::json doc = {{"frames", nlohmann::json::array({entry})}};
                scripted->LoadJson(doc.dump(), rt.GetLog(), "the viewer script");
            } else if (!inputInWindowSaid_) {
                inputInWindowSaid_ = true;
                rt.GetLog().Warning(
                    "viewer script: its recorded input replays headless only; the window "
                    "reads your own");
            }
        }
        if (step->recentre) Recentre();
        if (!step->press.empty()) PressControl(rt, step->press);
        if (!step->into.empty()) TypeInto(rt, step->into, step->typeText);
        if (scripted && !step->key.empty()) {
            const std::string key = step->key;
            // Down in the coming frame and up in the next, so the key reads as held for one frame.
            scripted->At(rt.GetTime().frameCount + 1,
                         [key](engine::ScriptedInput& in) { in.SetKey(key, true); });
            scripted->At(rt.GetTime().frameCount + 2,
                         [key](engine::ScriptedInput& in) { in.SetKey(key, false); });
        }
    }
    // The steps above are handled first, so a new target already steers this frame. The turn is
    // limited: at 60 frames a second, 120 degrees per second allow 2 degrees. A lookAt_ object
    // that does not exist leaves the head alone, and the name is kept until it appears.
    if (autopilot_) Autopilot().Step(rt, pose, dt);
    if (!lookAt_.empty())
        if (engine::SceneObject* o = rt.FindObject(lookAt_))
            Autopilot::TurnTowards(pose, o->GetTransform().Position(),
                                   Autopilot::kTurnDegreesPerSecond * dt);
}

// Watches the director from outside: director->start turning true or false between frames is one
// stage begun or ended. stageRunning_ remembers the last state, so a stage lasting many frames
// counts once.
void Player::AfterFrame() {
    engine::Runtime& rt = *runtime_;
    ++frames_;
    if (auto* director = rt.FindObjectOfType<ride::ControllCamera>()) {
        if (director->start && !stageRunning_) {
            ++stagesStarted_;
            stageRunning_ = true;
            // The last key object is the exit, not a stage.
            const int stages = std::max(0, static_cast<int>(director->keyObjs.size()) - 1);
            // The director's own count: a ride restarted by its restart control begins again.
            if (director->partNumber < stageInRide_) Progress("ride restarted");
            // partNumber already counts the running stage from 1. With five key objects there are
            // four stages, so part 4 prints stage 4 of 4 and part 5 prints the ride exit.
            stageInRide_ = director->partNumber;
            if (stageInRide_ <= stages)
                Progress("stage " + std::to_string(stageInRide_) + " of " + std::to_string(stages));
            else
                Progress("ride exit");
        } else if (!director->start && stageRunning_) {
            ++stagesEnded_;
            stageRunning_ = false;
        }
    }
    if (capture_) capture_->Poll();
    // The small term absorbs rounding, so a clock at 1.9999999999 counts as 2. The due time grows
    // by the interval and not from the current time, so a late frame does not push back those
    // after it.
    if (sheet_ && rt.GetTime().time + 1e-9 >= nextFrameAt_) {
        nextFrameAt_ += options_.frameEverySeconds;
        CaptureFrame();
    }
    LogCaptureErrors();
}

void Player::CaptureFrame() {
    auto& renderer = runtime_->Get<engine::RenderSystem>();
    if (!renderer.HasGpu()) return;
    if (!capture_) capture_ = std::make_unique<engine::FrameCapture>(renderer);
    char name[64];
    // The number counts captures that were accepted, so a refused one leaves no gap: the next
    // frame takes its name.
    std::snprintf(name, sizeof name, "frame_%05d.png", framesWritten_);
    const auto path = fs::path(options_.outDir) / "frames" / name;
    // The thumbnail is made on the encoder's thread too.
    ContactSheet* sheet = sheet_.get();
    char label[96];
    std::snprintf(label, sizeof label, "%.1f s  %s", runtime_->GetTime().time,
                  scenes_.empty() ? "" : scenes_.back().name.c_str());
    if (auto st = capture_->Capture(path.string(),
                                    [sheet, text = std::string(label)](const engine::Image& frame) {
                                        sheet->Add(frame, text);
                                    });
        !st)
        runtime_->GetLog().Warning(st.Error());
    else
        ++framesWritten_;
}

// Encoding fails later and elsewhere, so errors are collected there and logged here; called after
// each frame and once more after Finish.
void Player::LogCaptureErrors() {
    if (!capture_) return;
    for (const std::string& e : capture_->TakeErrors())
        runtime_->GetLog().Warning("frame not written: " + e);
}

// Goes to stdout and, when there is one, the log file. Before the runtime exists the time shown is
// 0. The flush makes lines appear at once even when stdout is a pipe.
void Player::Progress(const std::string& text) {
    const double t = runtime_ ? runtime_->GetTime().time : 0.0;
    std::fprintf(stdout, "%8.1f s  %s\n", t, text.c_str());
    std::fflush(stdout);
    if (logFile_) logFile_->WriteProgress(text);
}

void Player::ToggleDiagnostics() {
    engine::Runtime& rt = *runtime_;
    if (engine::SceneObject* shown = diagnostics_.Get()) {
        rt.Destroy(*shown);
        diagnostics_.Reset();
        return;
    }
    engine::SceneObject* o = rt.GetResources().Instantiate(kDiagnosticsResource);
    if (!o) {
        rt.GetLog().Warning(std::string("the diagnostics resource ") + kDiagnosticsResource +
                            " is missing");
        return;
    }
    // Without this the panel would vanish at the next scene load.
    o->SetSurvivesLoads(true);
    diagnostics_ = o;
}

// One press closes one thing: the open menu first, then the joystick setup, and only with neither
// open does it end the run. The early returns keep a press from doing two of these.
void Player::HandleEscape() {
    engine::Runtime& rt = *runtime_;
    if (!rt.Get<engine::Input>().GetKeyDown("escape")) return;
    if (ui::ZKUIBase* menu = ui::ZKUIBase::Instance(); menu && menu->IsOpen()) {
        menu->CloseUIPanel();
        rt.GetLog().Info("Esc: menu closed");
        return;
    }
    if (vr::JoystickSetup* setup = vr::ZelkorInput::State().joystickSetupGO.Get()) {
        setup->Cancel();
        rt.GetLog().Info("Esc: joystick setup closed");
        return;
    }
    quitAsked_ = true;
    quitBy_ = "Esc pressed";
}

// Runs after the capture has finished, because the contact sheet and the written count are only
// complete then. A sheet that fails is a warning, and the summary is still written.
void Player::WriteOutputs(ExitReason::Kind reason) {
    if (options_.outDir.empty()) return;
    engine::Runtime& rt = *runtime_;
    if (sheet_ && sheet_->Count() > 0) {
        const auto path = fs::path(options_.outDir) / "contact-sheet.png";
        if (auto st = engine::PngWriter::Write(path.string(), sheet_->Compose()); !st)
            rt.GetLog().Warning("contact sheet not written: " + st.Error());
    }
    nlohmann::json summary;
    summary["scenes"] = nlohmann::json::array();
    for (const auto& s : scenes_)
        summary["scenes"].push_back(
            {{"name", s.name}, {"gameTime", s.gameTime}, {"audioSeconds", s.audioSeconds}});
    summary["stagesStarted"] = stagesStarted_;
    summary["stagesEnded"] = stagesEnded_;
    summary["rides"] = ridesDone_;
    summary["rideSamples"] = nlohmann::json::array();
    for (const auto& r : rideSamples_)
        summary["rideSamples"].push_back({{"ride", r.ride},
                                          {"residentMiB", r.residentMiB},
                                          {"heapMiB", r.heapMiB},
                                          {"openFiles", r.openFiles}});
    summary["usageEventsRecorded"] = log_->Count(kEventLine);
    const auto& tally = rt.ClassState<events::UploadTally>();
    summary["batchUploadsDelivered"] = tally.delivered;
    summary["batchUploadsRefused"] = tally.refused + tally.keptRefused;
    summary["batchFilesDiscarded"] = tally.refused;
    summary["batchFilesKept"] = tally.KeptFiles();
    summary["batchesLost"] = tally.batchesLost;
    summary["eventsLost"] = tally.eventsLost;
    summary["framesRendered"] = frames_;
    summary["framesWritten"] = capture_ ? capture_->GetStats().written : 0;
    if (!frameMs_.empty()) {
        std::vector<float> sorted = frameMs_;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) {
            // With 10 samples p50 is index 5 and p99 is index 9, since 0.99 * 10 = 9.9 is cut
            // down. The min guards the index for a q of 1.
            return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
        };
        summary["frameMs"] = {{"p50", at(0.50)}, {"p99", at(0.99)}, {"max", sorted.back()}};
    }
    if (capture_) {
        const auto stats = capture_->GetStats();
        summary["captureQueueWaits"] = stats.queueFullWaits;
        summary["captureWaitSeconds"] = stats.waitSeconds;
    }
    summary["gameSeconds"] = rt.GetTime().time;
    summary["wallSeconds"] = wallSeconds_;
    summary["meanFps"] = wallSeconds_ > 0 ? frames_ / wallSeconds_ : 0.0;
    summary["exitReason"] = ExitReason::Word(reason);
    rusage usage{};
    // Linux gives ru_maxrss in KiB.
    if (getrusage(RUSAGE_SELF, &usage) == 0) summary["peakMemoryMiB"] = usage.ru_maxrss / 1024.0;
    const auto path = fs::path(options_.outDir) / "summary.json";
    // Written beside the target and renamed, so a reader of summary.json never meets a
    // half-written one; a failed write stops before the rename.
    const auto temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << summary.dump(2) << "\n";
        if (!out.flush()) {
            rt.GetLog().Warning("summary not written to " + temp);
            return;
        }
    }
    fs::rename(temp, path);
}

// Handles the waiting window events, then returns how many seconds the next step should cover. It
// is also called while paused, and since last moves on each time, the time spent paused does not
// come back as a step.
double Player::PollWindow(std::chrono::steady_clock::time_point& last) {
    engine::SdlInputSource* sdl = sdl_.get();
    auto& pose = *pose_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            quitAsked_ = true;
            quitBy_ = "the window was closed";
        }
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12) Screenshot();
        if (e.type == SDL_KEYDOWN && !e.key.repeat) WindowKey(e.key);
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !paused_) {
                paused_ = true;
                Progress("paused: the window lost the focus");
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && paused_) {
                paused_ = false;
                Progress("going on");
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // The picture follows what the window really got (full screen, a dragged edge):
                // its drawable, which a display without a window manager may leave as it was.
                auto* context = runtime_->Get<engine::RenderSystem>().Context();
                if (SDL_Window* w = context ? context->Window() : nullptr) {
                    int width = 0, height = 0;
                    SDL_GL_GetDrawableSize(w, &width, &height);
                    engine::Screen& screen = runtime_->GetScreen();
                    if (session_ && !resizedWhileRecording_ &&
                        (screen.width != width || screen.height != height)) {
                        resizedWhileRecording_ = true;
                        runtime_->GetLog().Warning(
                            "the window changed its size while recording; a replay keeps the "
                            "size the recording began with, so its frames will differ from then "
                            "on");
                    }
                    // At least 1 each way, so a window with no drawable area does not give a zero
                    // size to divide by.
                    screen.width = std::max(1, width);
                    screen.height = std::max(1, height);
                }
            }
        }
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat)
            ToggleDiagnostics();
        // Dragging with the right button turns the head 0.2 degrees a pixel: 100 pixels give 20
        // degrees. Pitch stops at 89, short of straight up or down.
        if (e.type == SDL_MOUSEMOTION && (e.motion.state & SDL_BUTTON_RMASK))
            pose.SetYawPitchRoll(pose.Yaw() + e.motion.xrel * 0.2f,
                                 std::clamp(pose.Pitch() + e.motion.yrel * 0.2f, -89.0f, 89.0f));
        sdl->HandleEvent(e);
    }
    const auto now = std::chrono::steady_clock::now();
    if (session_) {
        // A recorded session steps as its headless replay will: by the fixed step, kept to the
        // clock so the person sees it in real time.
        const auto due = last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(options_.fixedStep));
        if (now < due) std::this_thread::sleep_until(due);
        // A late frame moves the schedule instead of being caught up: with last at 0 ms and due at
        // 17, arriving at 10 sleeps and sets 17, arriving at 30 sets 30.
        last = std::max(due, now);
        return options_.fixedStep;
    }
    const double step = std::chrono::duration<double>(now - last).count();
    last = now;
    return std::clamp(step, 0.0, 0.1);  // a stall must not become one huge step
}

void Player::WindowKey(const SDL_KeyboardEvent& key) {
    engine::Runtime& rt = *runtime_;
    switch (key.keysym.sym) {
        case SDLK_F11: {
            auto* context = rt.Get<engine::RenderSystem>().Context();
            SDL_Window* w = context ? context->Window() : nullptr;
            if (!w) return;
            // Only the change is asked for here; the new size comes back as a window event and is
            // taken over in PollWindow.
            const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            if (SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
                rt.GetLog().Warning(std::string("full screen: ") + SDL_GetError());
            return;
        }
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
        case SDLK_VOLUMEDOWN:
            // The volume keys also end a mute; the mute key passes the volume unchanged, so the
            // old level returns.
            SetVolume(volume_ - 0.1f, false);
            return;
        case SDLK_EQUALS:
        case SDLK_PLUS:
        case SDLK_KP_PLUS:
        case SDLK_VOLUMEUP:
            SetVolume(volume_ + 0.1f, false);
            return;
        case SDLK_m:
        case SDLK_MUTE:
        case SDLK_AUDIOMUTE:
            SetVolume(volume_, !muted_);
            return;
        case SDLK_r:
        case SDLK_HOME:
            Recentre();
            // Recorded as a step of its own, since a headless replay has no window to press the
            // key in.
            if (session_) session_->Recentre();
            return;
        default:
            return;
    }
}

void Player::Recentre() {
    // The rig re-centres once after start; a viewer who has turned asks again.
    if (vr::VRCamera* rig = vr::ZelkorController::State().vrCamera.Get()) {
        rig->SensorCalibration();
        Progress("view re-centred");
    }
}

// Lets the HTTP client hand over replies by the script's schedule instead of by arrival. Matching
// is by request id, so it holds only while the replay's requests get the ids they had in the
// session. A script without replies leaves the client's pacing alone.
void Player::PaceReplies() {
    // The service's answers reach the game at the frames the recorded session had them.
    struct Schedule {
        std::map<uint64_t, std::pair<int64_t, long long>> at;  // request -> frame, order
        std::map<int64_t, std::vector<platform::HttpRequestId>> due;
        int64_t last = 0;
    };
    // Shared because both callbacks outlive this function.
    auto schedule = std::make_shared<Schedule>();
    // Replies are numbered in script order: requests 7 and 5 at frame 100 and 9 at frame 120 get
    // 0, 1 and 2, and order ends at 3.
    long long order = 0;
    for (const ViewerScript::Step& s : script_->Steps()) {
        schedule->last = std::max(schedule->last, s.frame);
        if (!s.reply) continue;
        schedule->at[s.reply] = {s.frame, order++};
        schedule->due[s.frame].push_back(s.reply);
    }
    if (schedule->at.empty()) return;
    engine::Runtime* rt = runtime_.get();
    platform::HttpClient::Pacing pacing;
    // A rank of -1 holds the reply back. At frame 110 of that example 7 gives 0, 5 gives 1 and 9
    // gives -1. A request the session never answered gives 4 once the last recorded frame has
    // passed, behind the others. order is captured as a copy with its final count.
    pacing.rank = [schedule, rt, order](platform::HttpRequestId id) -> long long {
        const int64_t now = rt->GetTime().frameCount;
        auto it = schedule->at.find(id);
        // One the session never had answered waits until the session's end.
        if (it == schedule->at.end()) return now > schedule->last ? order + 1 : -1;
        return it->second.first <= now ? it->second.second : -1;
    };
    pacing.due = [schedule, rt] {
        auto it = schedule->due.find(rt->GetTime().frameCount);
        return it == schedule->due.end() ? std::vector<platform::HttpRequestId>() : it->second;
    };
    service::ServiceHost::Of(*rt).Http().SetPacing(std::move(pacing));
}

// Only what the script recorded is compared, and a difference is a warning, not a stop. With
// --seed 7 and --width 1280 recorded and --seed 9 now, the message lists both recorded options but
// only --seed 9 for this run.
void Player::CompareRecordedSettings() {
    const auto& recorded = script_->RecordedWith();
    if (!recorded) return;
    const engine::Screen& screen = runtime_->GetScreen();
    std::string want, differ;
    const auto compare = [&](const std::string& option, const std::string& then,
                             const std::string& now) {
        want += " " + option + " " + then;
        if (then != now) differ += " " + option + " " + now;
    };
    if (recorded->seed)
        compare("--seed", std::to_string(*recorded->seed), std::to_string(options_.seed));
    // dump prints enough digits to read the same number back; std::to_string would show both 1/60
    // and 0.016667 as 0.016667 and miss the difference.
    if (recorded->fixedStep)
        compare("--fixed-step", nlohmann::json(*recorded->fixedStep).dump(),
                nlohmann::json(options_.fixedStep).dump());
    if (recorded->width)
        compare("--width", std::to_string(*recorded->width), std::to_string(screen.width));
    if (recorded->height)
        compare("--height", std::to_string(*recorded->height), std::to_string(screen.height));
    if (recorded->language) compare("--language", *recorded->language, options_.language);
    if (recorded->noGyro && *recorded->noGyro != options_.noGyro)
        differ += options_.noGyro ? " --no-gyro" : " (a gyroscope)";
    if (recorded->noGyro && *recorded->noGyro) want += " --no-gyro";
    if (differ.empty()) return;
    runtime_->GetLog().Warning("the viewer script was recorded with" + want + "; this run has" +
                               differ + ", so what it shows will differ from the session");
}

// volume_ keeps its level while muted, so unmuting restores it. Rounding matters for the text:
// three steps of 0.1 down from 1 may land just under 0.7, which a plain cast would show as 69.
void Player::SetVolume(float volume, bool muted) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    muted_ = muted;
    runtime_->Get<engine::AudioSystem>().SetFloat("MasterVolume", muted_ ? 0.0f : volume_);
    char text[48];
    std::snprintf(text, sizeof text, muted_ ? "sound muted" : "volume %d %%",
                  static_cast<int>(std::lround(volume_ * 100.0f)));
    Progress(text);
}

// Clears what an earlier run left, in two passes: the first walks the folder, refuses it at the
// first foreign name and only gathers paths, the second deletes. A missing folder is fine, as
// SetUp makes it. It must run before the log opens, because engine.log is among the files removed.
Status Player::PrepareOutFolder() {
    const fs::path out(options_.outDir);
    std::error_code ec;
    if (!fs::exists(out, ec)) return {};
    if (!fs::is_directory(out, ec))
        return Status::Failure("--out " + out.string() + " is not a folder");
    static const char* const kFiles[] = {"contact-sheet.png", "audio.wav", "summary.json",
                                         "summary.json.tmp", "engine.log"};
    const auto ours = [](const fs::directory_entry& e) {
        const std::string name = e.path().filename().string();
        std::error_code ec;
        // A folder must have a folder's name and a file a file's: a file called frames or a folder
        // called engine.log is refused.
        if (e.is_directory(ec)) return name == "frames" || name == "screenshots";
        for (const char* f : kFiles)
            if (name == f) return true;
        return false;
    };
    const auto frame = [](const fs::path& p) {
        const std::string name = p.filename().string();
        return name.rfind("frame_", 0) == 0 && p.extension() == ".png";
    };
    // Nothing is removed unless everything there is the player's.
    std::vector<fs::path> stale;
    for (const auto& e : fs::directory_iterator(out, ec)) {
        if (!ours(e)) {
            return Status::Failure(
                "--out " + out.string() + " holds " + e.path().filename().string() +
                ", which the player did not write; name a new or empty folder, or one an "
                "earlier run wrote");
        }
        if (e.path().filename() == "screenshots") continue;  // kept: taken on purpose
        if (e.path().filename() != "frames") {
            stale.push_back(e.path());
            continue;
        }
        for (const auto& f : fs::directory_iterator(e.path(), ec)) {
            if (!frame(f.path())) {
                return Status::Failure(
                    "--out " + out.string() + " holds frames/" + f.path().filename().string() +
                    ", which the player did not write; name a new or empty folder");
            }
            stale.push_back(f.path());
        }
    }
    if (ec) return Status::Failure("cannot read --out " + out.string() + ": " + ec.message());
    for (const fs::path& p : stale) fs::remove(p, ec);
    return {};
}

void Player::Screenshot() {
    engine::Runtime& rt = *runtime_;
    const fs::path folder =
        fs::path(options_.outDir.empty() ? "." : options_.outDir) / "screenshots";
    std::error_code ec;
    fs::create_directories(folder, ec);
    char name[64];
    std::snprintf(name, sizeof name, "frame_%06ld.png", frames_);
    const std::string path = (folder / name).string();
    if (ec || !rt.Get<engine::RenderSystem>().CaptureFrame(path)) {
        rt.GetLog().Warning("screenshot not written to " + path);
        return;
    }
    Progress("screenshot " + path);
}

// Called after WriteOutputs, because each output line at the end is printed only if its file
// exists, so one that was not written is not claimed. The first line also goes to the log and is
// cut at 255 characters.
void Player::PrintEnd(ExitReason::Kind reason, const std::string& why) {
    engine::Runtime& rt = *runtime_;
    char head[256];
    std::snprintf(head, sizeof head,
                  "waspparty: %s: %s; %d of %d ride%s done, %.1f s of game time, %ld frames in "
                  "%.1f s",
                  ExitReason::Word(reason), why.c_str(), ridesDone_, options_.rides,
                  options_.rides == 1 ? "" : "s", rt.GetTime().time, frames_, wallSeconds_);
    std::printf("%s\n", head);
    if (logFile_) logFile_->WriteProgress(head);
    if (recorder_)
        std::printf("  %-14s %s (%lld rows)\n", "sensor trace", options_.recordImu.c_str(),
                    recorder_->Rows());
    if (session_)
        std::printf("  %-14s %s (%lld steps; replay it with --headless --viewer %s)\n", "session",
                    session_->Path().c_str(), session_->Steps(), session_->Path().c_str());
    if (options_.outDir.empty()) {
        std::printf("  no files written (--out names a folder for them)\n");
        std::fflush(stdout);
        return;
    }
    const fs::path out(options_.outDir);
    const auto line = [](const char* what, const fs::path& path, const std::string& more = "") {
        std::error_code ec;
        if (fs::exists(path, ec)) std::printf("  %-14s %s%s\n", what, path.c_str(), more.c_str());
    };
    line("frames", out / "frames",
         " (" + std::to_string(framesWritten_) + " PNG, one every " +
             SecondsText(options_.frameEverySeconds) + ")");
    line("contact sheet", out / "contact-sheet.png");
    line("audio", out / "audio.wav");
    line("summary", out / "summary.json");
    line("log", out / "engine.log");
    line("screenshots", out / "screenshots");
    std::fflush(stdout);
}

// One turn is window events, viewer, runtime step, bookkeeping, Esc, limits. After the loop the
// order is fixed too: Quit comes before the lost events are read, captures finish before the sheet
// is written, and the recorders close before their row counts are printed.
int Player::RunLoop() {
    engine::Runtime& rt = *runtime_;
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    ExitReason::Kind reason = ExitReason::kCompleted;
    std::string why = "the rides asked for are done";
    while (!quitAsked_) {
        // What the window's events do is recorded for the frame about to run.
        if (session_) session_->BeginFrame(rt.GetTime().frameCount + 1, rt.GetTime().time);
        const double step = window_ ? PollWindow(last) : options_.fixedStep;
        if (quitAsked_) break;
        if (session_ && !paused_) session_->Head(pose_->Yaw(), pose_->Pitch());
        // The window is still polled on each turn, so the focus coming back is seen.
        if (paused_) {
            SDL_Delay(20);  // nothing moves while nobody watches
            continue;
        }
        // Timed from here, so waiting for the clock in PollWindow is not counted as frame time.
        const auto frameStart = std::chrono::steady_clock::now();
        ApplyViewer(static_cast<float>(step));
        rt.Step(step);
        AfterFrame();
        frameMs_.push_back(
            std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - frameStart)
                .count());
        HandleEscape();
        if (rt.App().QuitRequested()) {
            quitAsked_ = true;
            if (quitBy_.empty()) quitBy_ = "the application asked to quit";
        }
        if (quitAsked_) break;
        // Game time, not wall time, so a headless run with its fixed step reaches the limit at the
        // same frame at any speed.
        if (options_.maxSeconds && rt.GetTime().time >= *options_.maxSeconds) {
            reason = ExitReason::kLimit;
            why = "stopped at the --max-seconds limit of " + SecondsText(*options_.maxSeconds);
            break;
        }
    }
    // Done rides end the loop without a quitter; anything else is someone quitting.
    if (reason == ExitReason::kCompleted && !quitBy_.empty() && ridesDone_ < options_.rides) {
        reason = ExitReason::kQuit;
        why = quitBy_;
    }
    // Measured before the closing work, so waiting for the last files does not lower meanFps.
    wallSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rt.App().Quit();
    (void)rt.Get<engine::AudioSystem>().CloseOutput();  // logged by the audio system
    // Every captured frame reaches its file (and the sheet) before the outputs are written.
    if (capture_) capture_->Finish();
    LogCaptureErrors();
    // A run that lost events says so in its exit code, whatever else it reached.
    if (const int lost = rt.ClassState<events::UploadTally>().eventsLost; lost > 0) {
        reason = ExitReason::kEventsLost;
        why = std::to_string(lost) + " usage events could not be written at quit";
    }
    if (recorder_) {
        if (const engine::Status closed = recorder_->Close(); !closed)
            rt.GetLog().Error(closed.Error());
    }
    if (session_) {
        if (const Status closed = session_->Close(); !closed) rt.GetLog().Error(closed.Error());
    }
    WriteOutputs(reason);
    PrintEnd(reason, why);
    return ExitReason::Code(reason);
}

// Setup failures, whatever their cause, end with code 2, and a first scene that does not load with
// 1. Both go to stderr and leave no summary. Scene 0 loads here, ahead of the loop, so the first
// step already has a scene.
int Player::Run() {
    if (const Status set = SetUp(); !set) {
        std::fprintf(stderr, "waspparty: %s\n", set.Error().c_str());
        return ExitReason::Code(ExitReason::kUsage);
    }
    if (!runtime_->Scenes().LoadSceneNow(0)) {
        std::fprintf(stderr, "waspparty: error: the first scene did not load (see the log)\n");
        return ExitReason::Code(ExitReason::kError);
    }
    return RunLoop();
}

}  // namespace app
