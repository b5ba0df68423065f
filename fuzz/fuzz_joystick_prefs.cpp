// A stored joystick mapping of any text, read and written back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Engine.h"
#include "engine/core/Runtime.h"
#include "vr/ZelkorInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One runtime serves the whole process: made on the first input, reused by later ones and
    // never deleted.
    static engine::Runtime* runtime = [] {
        engine::RuntimeOptions o;
        o.logToStderr = false;
        o.dataDir = "/tmp/wasp-fuzz-joystick";
        return new engine::Runtime(o, engine::Engine::Modules());
    }();
    (void)runtime;
    // Value-initialised, so FormatPrefs below has defined values to read even for fields that the
    // parse leaves alone.
    vr::ZelkorInput::Fields mapping{};
    vr::ZelkorInput::ParsePrefs(std::string_view(reinterpret_cast<const char*>(data), size),
                                mapping);
    (void)vr::ZelkorInput::FormatPrefs(mapping);
    return 0;
}
