// A settings file of any content: read, then one change written back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In memory where it can be: the store syncs each save, which on a disk costs more than
    // everything else the target does.
    static const std::string dir = [] {
        std::error_code ec;
        const std::string root =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        std::string d = root + "/wasp-fuzz-settings-" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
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
