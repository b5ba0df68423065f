/*
 * Fills the application's facts from the runtime's options, with a data folder worked out from the
 * environment when they name none, and sends the quit hooks.
 */
#include "engine/core/Application.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Runtime.h"

namespace engine {

Application::Application(Runtime& runtime) : runtime_(runtime) {
    const RuntimeOptions& o = runtime.Options();
    dataPath_ = o.dataDir.empty() ? DefaultDataPath() : o.dataDir;
    productName_ = o.productName;
    version_ = o.version;
    systemLanguage_ = o.systemLanguage;
}

std::string Application::DefaultDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "waspparty").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local/share/waspparty").string();
    return "waspparty-data";
}

void Application::Quit() {
    if (quitRequested_) return;
    // Set before the hooks run, so a hook that calls Quit again returns at once.
    quitRequested_ = true;
    std::vector<Component*> live = runtime_.FindObjectsOfType<Component>(true);
    // An earlier hook may mark a later component for destruction, so this is asked just before
    // each call.
    for (Component* c : live)
        if (!c->DestroyPending()) c->OnApplicationQuit();
}

}  // namespace engine
