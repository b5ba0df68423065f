#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace platform {

// Files of the data directory. Writes go to a temporary file in a folder beside the target's
// folder (so a listing of the target folder never sees it), are flushed to disk and renamed
// into place: a crash leaves the old state or the whole new file.
class DataFile {
  public:
    static engine::Status WriteAtomically(const std::filesystem::path& target,
                                          std::string_view bytes, unsigned mode = 0644);
    static engine::Result<std::string> ReadAll(const std::filesystem::path& path);
    // Removes temporary files a crash left behind beside the folder of `target`; writes are
    // synchronous, so none is in progress between frames.
    static void RemoveLeftovers(const std::filesystem::path& folder);
    // Renames whatever is at `path` to "<path>.aside-<UTC time>" (a number appended while that
    // name is taken); the new name.
    static engine::Result<std::filesystem::path> MoveAside(const std::filesystem::path& path);
    // Makes `folder` a real folder (a link to one does not count): anything else in its place is
    // moved aside first and `repaired` names where it went.
    static engine::Status EnsureFolder(const std::filesystem::path& folder, std::string& repaired);
    // "<data>/.partial" for "<data>/<folder>/<file>".
    static std::filesystem::path TempFolderFor(const std::filesystem::path& target);
};

}  // namespace platform
