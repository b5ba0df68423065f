#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Status.h"

namespace app {

// What the command line (and an optional config file) asked of one run of the player.
struct PlayerOptions {
    enum class Mode { kAuto, kHeadless, kWindow };

    Mode mode = Mode::kAuto;
    std::string dataDir;
    std::string assetsDir;

    // The service; all empty means the embedded local service.
    std::string serviceUrl;
    std::string clientId;
    std::string clientSecretFile;
    std::string caFile;
    std::string configFile;
    std::string configText;  // the config file as read, for the menus' installation settings

    std::string viewer = "autopilot";  // "autopilot" or a viewer script file
    int rides = 1;
    std::optional<double> maxSeconds;
    std::string language = "English";
    int width = 1280;
    int height = 720;
    float dpi = 400.0f;
    int multisample = 0;   // samples a pixel of the eyes' pictures: 0 (off), 2 or 4
    bool shadows = false;  // the main light's shadow
    bool normalMaps = true;
    bool noGyro = false;
    bool diagnostics = false;  // the frame-rate read-out and the console from the start
    std::string gamepad;
    // The head sensor: the viewer (autopilot, script or mouse), a recorded trace, a phone
    // streaming over UDP; and a file to record whichever it is into.
    bool headGamepad = false;  // --head gamepad: a game controller's gyroscope
    std::string imuTrace;
    int imuUdpPort = -1;
    std::string recordImu;
    // The window session written as a viewer script that replays it headless.
    std::string record;
    double fixedStep = 1.0 / 60.0;
    unsigned seed = 1;
    std::string outDir;
    double frameEverySeconds = 1.0;
    bool help = false;

    bool ServiceConfigured() const { return !serviceUrl.empty(); }

    // Parses argv (without the program name). On failure returns nothing and names the problem
    // in one line. A config file's values apply first; the command line overrides them.
    static engine::Result<PlayerOptions> Parse(const std::vector<std::string>& args);
    // Reads the JSON config file's service settings into options.
    static engine::Status ApplyConfigFile(const std::string& path, PlayerOptions& options);
    static std::string Usage();
    // Every file the options name can be read and holds what it should; the first problem in
    // one line. Runs before anything starts.
    engine::Status CheckFiles() const;
};

}  // namespace app
