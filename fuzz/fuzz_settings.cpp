// A settings file of any content: read, then one change written back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"

namespace {

// In memory where it can be: the store syncs each save, which on a disk costs more than
// everything else the target does. Removed when the run ends: the corpus replay runs in every
// test pass, and /dev/shm is memory.
struct ScratchFolder {
    ScratchFolder() {
        std::error_code ec;
        const std::string root =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        path = root + "/wasp-fuzz-settings-" + std::to_string(::getpid());
        std::filesystem::create_directories(path, ec);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchFolder scratch;
    const std::string& dir = scratch.path;
    static engine::Log log;
    const std::string path = dir + "/settings.txt";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::SettingsStore store(log, dir);
    (void)store.GetString("UserName");
    store.SetInt("ZLK_probe", 1);
    std::string out;
    engine::SettingsStore::Unescape(std::string_view(reinterpret_cast<const char*>(data), size),
                                    out);
    return 0;
}
