#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Files of the data directory. Writes go to a temporary file in a folder beside the target's
// folder (so a listing of the target folder never sees it), are flushed to disk and renamed
// into place: a crash leaves the old state or the whole new file.
class DataFile {
  public:
    static bool WriteAtomically(const std::filesystem::path& target, std::string_view bytes,
                                std::string& error);
    static std::optional<std::string> ReadAll(const std::filesystem::path& path,
                                              std::string& error);
    // Removes temporary files a crash left behind beside the folder of `target`; writes are
    // synchronous, so none is in progress between frames.
    static void RemoveLeftovers(const std::filesystem::path& folder);
    // "<data>/.partial" for "<data>/<folder>/<file>".
    static std::filesystem::path TempFolderFor(const std::filesystem::path& target);
};

}  // namespace platform
