// Scene data of any content instantiated as a template, then the frame it lives in.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Runtime* runtime = [] {
        engine::RuntimeOptions o;
        o.logToStderr = false;
        o.dataDir = "/tmp/wasp-fuzz-scene";
        return new engine::Runtime(o, engine::Engine::Modules());
    }();
    // With exceptions turned off, malformed JSON comes back as a discarded value, and the run ends
    // before anything is built.
    const auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;
    if (engine::SceneObject* made =
            engine::SceneLoader::Instantiate(*runtime, doc, "fuzz.json", nullptr)) {
        // One frame with the new object alive, before it is destroyed.
        runtime->Step();
        runtime->Destroy(*made);
    }
    // Runs after a null Instantiate too; otherwise this is the first frame after Destroy.
    runtime->Step();
    return 0;
}
