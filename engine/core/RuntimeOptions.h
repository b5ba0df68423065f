#pragma once

#include <string>

namespace engine {

struct RuntimeOptions {
    std::string assetsDir;  // empty: $WASP_ASSETS, else the source tree's assets
    std::string dataDir;    // persistent data; empty: $XDG_DATA_HOME/waspparty
    std::string productName = "Wasp Party";
    std::string version = "0.1.0";
    std::string systemLanguage = "English";
    float fixedRawStep = 1.0f / 60.0f;
    bool logToStderr = true;
    std::string logFile;  // empty: none
    int screenWidth = 1280;
    int screenHeight = 720;
    float screenDpi = 400.0f;
};

}  // namespace engine
