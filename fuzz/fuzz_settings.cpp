// A settings file of any content: read, then one change written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"
#include "fuzz/ScratchPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One folder for the process, removed when the static is destroyed at exit.
    static const ScratchPath scratch("settings", "", true);
    const std::string& dir = scratch.Path();
    static engine::Log log;
    const std::string path = dir + "/settings.txt";
    // Written before the store is made on this folder, so the store meets this input whenever it
    // first reads.
    ScratchPath::Write(path, data, size);
    engine::SettingsStore store(log, dir);
    (void)store.GetString("UserName");
    store.SetInt("ZLK_probe", 1);
    std::string out;
    // The raw bytes also go straight to Unescape, without the file between.
    engine::SettingsStore::Unescape(std::string_view(reinterpret_cast<const char*>(data), size),
                                    out);
    return 0;
}
