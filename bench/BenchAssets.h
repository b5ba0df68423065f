#pragma once

#include <filesystem>
#include <map>
#include <string>

// A copy of the shipped assets with the benchmark fixtures among their scenes
// ("scenes/primitive_party.json": model files may only reach files inside their assets folder),
// made in a temporary folder once per process.
class BenchAssets {
  public:
    // The folder for `name`, "/tmp/wasp-bench-<name>-assets".
    static const std::string& Folder(const std::string& name) {
        static std::map<std::string, std::string> made;
        auto it = made.find(name);
        if (it != made.end()) return it->second;
        namespace fs = std::filesystem;
        const fs::path root = fs::temp_directory_path() / ("wasp-bench-" + name + "-assets");
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::copy(WASP_SOURCE_DIR "/assets", root, fs::copy_options::recursive, ec);
        fs::copy_file(WASP_SOURCE_DIR "/bench/fixtures/primitive_party.json",
                      root / "scenes" / "primitive_party.json", ec);
        return made.emplace(name, root.string()).first->second;
    }
};
