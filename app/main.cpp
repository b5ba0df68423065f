// Headless demo: loads the first scene of the build and steps it with a fixed step.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/DemoSpinner.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeBuilder.h"

int main(int argc, char** argv) {
    engine::RuntimeOptions options;
    int frames = 180;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "waspparty: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--frames") {
            frames = std::atoi(value().c_str());
            if (frames <= 0) {
                std::fprintf(stderr, "waspparty: --frames takes a positive number\n");
                return 2;
            }
        } else if (a == "--assets") {
            options.assetsDir = value();
        } else if (a == "--data") {
            options.dataDir = value();
        } else if (a == "--help" || a == "-h") {
            std::printf("usage: waspparty [--frames N] [--assets DIR] [--data DIR]\n");
            return 0;
        } else {
            std::fprintf(stderr, "waspparty: unknown option %s (try --help)\n", a.c_str());
            return 2;
        }
    }
    engine::Runtime runtime(options);
    runtime.Types().Register<app::DemoSpinner>("DemoSpinner");
    std::string error;
    if (!runtime.Scenes().LoadBuildList(error)) {
        runtime.GetLog().Error(error);
        return 1;
    }
    if (!runtime.Scenes().LoadSceneNow(0)) return 1;
    runtime.GetLog().Info("loaded scene '" + runtime.Scenes().ActiveSceneName() + "' with " +
                          std::to_string(runtime.ObjectCount()) + " objects");
    runtime.RunFrames(frames);
    runtime.GetLog().Info("ran " + std::to_string(runtime.GetTime().frameCount) + " frames, " +
                          std::to_string(runtime.GetTime().time) + " s of game time");
    runtime.App().Quit();
    return 0;
}
