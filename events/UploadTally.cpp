/*
 * Counts the regular files directly inside the cache folder, without following links; a folder
 * that cannot be listed ends the count instead of throwing.
 */
#include "events/UploadTally.h"

#include <filesystem>

namespace events {

int UploadTally::KeptFiles() const {
    namespace fs = std::filesystem;
    int n = 0;
    std::error_code ec;
    if (cachePath.empty()) return 0;
    for (fs::directory_iterator it(cachePath, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->symlink_status(typeError).type() == fs::file_type::regular) ++n;
    }
    return n;
}

}  // namespace events
