// A translation reply of any shape loaded into the table.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Runtime.h"
#include "localization/ZelkorLocalization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made on the first input and never deleted, so whatever state one load leaves in the runtime
    // is there for the next.
    static engine::Runtime* runtime = [] {
        engine::RuntimeOptions o;
        o.logToStderr = false;
        o.dataDir = "/tmp/wasp-fuzz-localization";
        return new engine::Runtime(o, engine::Engine::Modules());
    }();
    (void)runtime;
    (void)localization::ZelkorLocalization::SetLanguage(
        std::string_view(reinterpret_cast<const char*>(data), size));
    // A refused reply ends the run just as a loaded one does.
    return 0;
}
