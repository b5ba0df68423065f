#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// A file or folder for one fuzz run, in memory (/dev/shm) where there is one, so a target runs
// at its reader's speed and a store that syncs each save does not wait on a disk. Removed when
// the run ends: the corpus replay runs in every test pass, and /dev/shm is memory.
class ScratchPath {
  public:
    // "wasp-fuzz-<name>-<pid><suffix>"; `folder` makes it as an empty folder.
    ScratchPath(const std::string& name, const std::string& suffix, bool folder) {
        std::error_code ec;
        const std::string root =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
        path_ = root + "/wasp-fuzz-" + name + "-" + std::to_string(::getpid()) + suffix;
        if (folder) std::filesystem::create_directories(path_, ec);
    }
    ~ScratchPath() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchPath(const ScratchPath&) = delete;
    ScratchPath& operator=(const ScratchPath&) = delete;

    const std::string& Path() const { return path_; }

    // The input as the whole of `file`.
    static void Write(const std::string& file, const uint8_t* data, size_t size) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

  private:
    std::string path_;
};
