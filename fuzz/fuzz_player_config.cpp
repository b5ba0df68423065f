// The player's config file on any content. The file lives in memory (/dev/shm where there is
// one), so the target runs at the reader's speed, not the disk's.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/PlayerOptions.h"

namespace {

// Removed when the run ends: the corpus replay runs in every test pass, and /dev/shm is memory.
struct ScratchFile {
    ScratchFile() {
        std::error_code ec;
        const std::string root =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        path = root + "/wasp-fuzz-config-" + std::to_string(::getpid()) + ".json";
    }
    ~ScratchFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchFile scratch;
    const std::string& path = scratch.path;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    app::PlayerOptions options;
    (void)app::PlayerOptions::ApplyConfigFile(path, options);
    return 0;
}
